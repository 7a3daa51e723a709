import clsx from "clsx";
import { ArrowDownLeft, ArrowUpRight, ShoppingBag } from "lucide-react";
import { formatCurrency, formatDate } from "../../format";
import type { DebtItem, DebtTransactionItem } from "../../store/types";
import { DIALOG_STICKY_BAR, DialogFrame, DialogHeader } from "../shared/DialogFrame";
import { historyLook, type HistoryLook } from "./debtModel";

const KIND_LOOK: Record<HistoryLook["kind"], { icon: typeof ShoppingBag; tone: string }> = {
  payment: { icon: ArrowDownLeft, tone: "text-emerald-400" },
  draw: { icon: ArrowUpRight, tone: "text-purple-400" },
  expense: { icon: ShoppingBag, tone: "text-amber-400" },
};

const BADGE = "rounded bg-zinc-800 px-1.5 py-0.5 text-[10px] font-bold text-zinc-300";

interface DebtHistoryDialogProps {
  debt: DebtItem;
  rows: readonly DebtTransactionItem[];
  loading: boolean;
  baseCurrency: string;
  onClose: () => void;
}

export function DebtHistoryDialog({ debt, rows, loading, baseCurrency, onClose }: DebtHistoryDialogProps) {
  return (
    <DialogFrame titleId="debt-history-title" testId="debt-history-dialog" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="debt-history-close">
        <div>
          <h2 id="debt-history-title" className="text-lg font-bold text-white">Facility Activity Ledger</h2>
          <p className="text-xs text-zinc-400">All chronological repayments, draws, and spends for {debt.name}</p>
        </div>
      </DialogHeader>
      <div className="space-y-2 px-6 py-5">
        {loading ? (
          <p className="py-8 text-center text-sm text-zinc-400" data-testid="debt-history-loading">Loading activity ledger...</p>
        ) : rows.length === 0 ? (
          <div className="py-8 text-center" data-testid="debt-history-empty">
            <p className="font-bold text-zinc-200">No activity recorded yet</p>
            <p className="text-sm text-zinc-400">Repayments, additional draws, and direct spends will show here automatically.</p>
          </div>
        ) : (
          rows.map((row) => {
            const look = historyLook(row.txn_type);
            const { icon: Icon, tone } = KIND_LOOK[look.kind];
            return (
              <div key={row.id} data-testid="debt-history-row" data-history-id={row.id} className="flex items-center justify-between gap-3 rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3">
                <div className="flex min-w-0 items-center gap-3">
                  <Icon size={18} className={clsx("shrink-0", tone)} />
                  <div className="min-w-0">
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="text-sm font-bold text-white">{look.label}</span>
                      {row.account_name && <span className={BADGE}>{row.account_name}</span>}
                      {row.category_name && <span className={BADGE}>{row.category_name}</span>}
                    </div>
                    <p className="text-xs text-zinc-500">
                      {formatDate(row.txn_date)}
                      {row.notes && ` • ${row.notes}`}
                    </p>
                  </div>
                </div>
                <span className={clsx("shrink-0 font-black", tone)} data-testid="debt-history-amount">
                  {look.sign}
                  {formatCurrency(row.amount, baseCurrency)}
                </span>
              </div>
            );
          })
        )}
      </div>
      <div className={`${DIALOG_STICKY_BAR} flex items-center justify-between border-t border-zinc-800 px-6 py-4`}>
        <span className="text-sm text-zinc-400">
          Total Repaid: <span className="font-bold text-emerald-400">{formatCurrency(debt.total_paid ?? 0, baseCurrency)}</span>
        </span>
        <button type="button" data-testid="debt-history-done" onClick={onClose} className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700">
          Close
        </button>
      </div>
    </DialogFrame>
  );
}
