import clsx from "clsx";
import { Calendar, CircleCheck, Clock, History, Pencil, Percent, Trash2 } from "lucide-react";
import { formatCurrency } from "../../format";
import type { DebtItem } from "../../store/types";
import { FigureTiles } from "../shared/FigureTiles";
import { availableCredit, debtTypeLook, dueStatus, isSettled, repaidShare, utilisation, type DueTone } from "./debtModel";

const DUE_BADGE: Record<DueTone, string> = {
  overdue: "border-rose-500/40 bg-rose-500/10 text-rose-400",
  today: "border-amber-500/40 bg-amber-500/10 text-amber-400",
  soon: "border-amber-500/40 bg-amber-500/10 text-amber-400",
  near: "border-zinc-700 bg-zinc-800 text-zinc-300",
  normal: "border-zinc-700 bg-zinc-800 text-zinc-300",
  settled: "border-zinc-700 bg-zinc-800 text-zinc-300",
  none: "border-zinc-700 bg-zinc-800 text-zinc-300",
};

const ACTION = "flex-1 rounded-lg border border-zinc-700 px-2 py-1.5 text-xs font-bold text-zinc-200 hover:bg-zinc-800 disabled:cursor-not-allowed disabled:opacity-40";
const ICON_BUTTON = "rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800";

interface DebtCardProps {
  debt: DebtItem;
  baseCurrency: string;
  onToggleSettled: () => void;
  onEdit: () => void;
  onDelete: () => void;
  onRepay: () => void;
  onDraw: () => void;
  onSpend: () => void;
  onHistory: () => void;
}

export function DebtCard({ debt, baseCurrency, onToggleSettled, onEdit, onDelete, onRepay, onDraw, onSpend, onHistory }: DebtCardProps) {
  const look = debtTypeLook(debt.debt_type);
  const TypeIcon = look.icon;
  const settled = isSettled(debt);
  const due = dueStatus(debt);
  const used = utilisation(debt);
  const repaid = repaidShare(debt);
  const money = (value: unknown) => formatCurrency(value, baseCurrency);

  return (
    <div
      data-testid="debt-card"
      data-debt-id={debt.id}
      className={clsx("flex flex-col gap-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-5", settled && "opacity-70")}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-start gap-3">
          <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border border-zinc-700 bg-zinc-800">
            <TypeIcon size={20} className="text-purple-400" />
          </div>
          <div className="min-w-0">
            <h3 className="font-bold break-words text-white" data-testid="debt-name">{debt.name}</h3>
            <p className="text-xs font-semibold text-zinc-500" data-testid="debt-type">{look.label}</p>
            {debt.due_date && (
              <span
                data-testid="debt-due"
                data-tone={due.tone}
                className={clsx("mt-1 inline-flex items-center gap-1 rounded-md border px-1.5 py-0.5 text-[11px] font-bold", DUE_BADGE[due.tone])}
              >
                <Calendar size={11} />
                {due.label}
              </span>
            )}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-1">
          <button
            type="button"
            data-testid="debt-status"
            title={debt.is_active === 1 ? "Click to mark as settled" : "Click to reactivate"}
            onClick={onToggleSettled}
            className={clsx(
              "flex items-center gap-1 rounded-full border px-2 py-0.5 text-[11px] font-bold",
              settled ? "border-emerald-500/40 bg-emerald-500/10 text-emerald-400" : "border-rose-500/40 bg-rose-500/10 text-rose-400",
            )}
          >
            {settled ? (
              <>
                <CircleCheck size={12} />
                Settled
              </>
            ) : (
              <>
                <span className="h-2 w-2 animate-pulse rounded-full bg-rose-500" />
                Active
              </>
            )}
          </button>
          <button type="button" title="Edit details" aria-label="Edit details" data-testid="debt-edit" onClick={onEdit} className={`${ICON_BUTTON} hover:text-blue-400`}>
            <Pencil size={14} />
          </button>
          <button type="button" title="Delete facility" aria-label="Delete facility" data-testid="debt-delete" onClick={onDelete} className={`${ICON_BUTTON} hover:text-rose-400`}>
            <Trash2 size={14} />
          </button>
        </div>
      </div>

      <FigureTiles basis={8.5} gap="gap-2">
        <div>
          <p className="text-[11px] font-semibold text-zinc-500">Current Balance</p>
          <p className="whitespace-nowrap font-black text-rose-400" data-testid="debt-balance">{money(debt.current_balance)}</p>
        </div>
        <div>
          <p className="text-[11px] font-semibold text-zinc-500">Available Credit</p>
          <p className="whitespace-nowrap font-black text-emerald-400" data-testid="debt-available">{money(availableCredit(debt))}</p>
        </div>
        <div>
          <p className="text-[11px] font-semibold text-zinc-500">Sanctioned Limit</p>
          <p className="whitespace-nowrap font-black text-zinc-200" data-testid="debt-principal">{money(debt.principal)}</p>
        </div>
      </FigureTiles>

      <div>
        <div className="mb-1 flex justify-between gap-2 text-[11px] font-semibold text-zinc-400">
          <span data-testid="debt-utilisation">Limit Utilization: {used}%</span>
          <span data-testid="debt-repaid">
            Repaid: {money(debt.total_paid)} ({repaid}%)
          </span>
        </div>
        <div className="flex h-2 overflow-hidden rounded-full bg-zinc-800">
          <div className="h-full bg-rose-500" style={{ width: `${used}%` }} title={`Utilized: ${used}%`} />
          <div className="h-full bg-emerald-500" style={{ width: `${100 - used}%` }} title={`Available: ${100 - used}%`} />
        </div>
      </div>

      {(debt.interest_rate > 0 || debt.min_payment > 0 || debt.notes) && (
        <div className="space-y-1 text-xs text-zinc-400">
          <div className="flex flex-wrap gap-3">
            {debt.interest_rate > 0 && (
              <span className="flex items-center gap-1" data-testid="debt-rate">
                <Percent size={12} />
                {debt.interest_rate}% p.a.
              </span>
            )}
            {debt.min_payment > 0 && (
              <span className="flex items-center gap-1" data-testid="debt-emi">
                <Clock size={12} />
                EMI: {money(debt.min_payment)}
              </span>
            )}
          </div>
          {debt.notes && (
            <p className="truncate italic" title={debt.notes} data-testid="debt-notes">
              "{debt.notes}"
            </p>
          )}
        </div>
      )}

      <div className="mt-auto flex gap-2">
        <button type="button" data-testid="debt-repay" title="Pay custom amount towards this debt" disabled={!(debt.current_balance > 0)} onClick={onRepay} className={ACTION}>
          Repay
        </button>
        <button type="button" data-testid="debt-draw" title="Draw additional money from this facility" onClick={onDraw} className={ACTION}>
          Draw
        </button>
        <button type="button" data-testid="debt-spend" title="Spend directly from this loan/card" onClick={onSpend} className={ACTION}>
          Spend
        </button>
        <button type="button" data-testid="debt-history" title="View all repayments, draws, and spends" onClick={onHistory} className={clsx(ACTION, "flex items-center justify-center gap-1")}>
          <History size={12} />
          History
        </button>
      </div>
    </div>
  );
}
