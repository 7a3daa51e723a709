import clsx from "clsx";
import { TriangleAlert, ArrowDownLeft, ArrowLeftRight, ArrowUpRight, Calendar, Pencil, Trash2 } from "lucide-react";
import { formatCurrency, formatDate } from "../../format";
import type { RecurringRule } from "../../store/types";
import { issueText, scheduleCaption, typeLook } from "./ruleCardModel";

interface RecurringRuleCardProps {
  rule: RecurringRule;
  currency: string;
  onEdit: () => void;
  onDelete: () => void;
}

export function RecurringRuleCard({ rule, currency, onEdit, onDelete }: RecurringRuleCardProps) {
  const look = typeLook(rule.type);
  const active = rule.is_active === 1;
  const transfer = rule.type === "transfer";
  const TypeIcon = rule.type === "income" ? ArrowDownLeft : transfer ? ArrowLeftRight : ArrowUpRight;
  const issue = issueText(rule);

  return (
    <div
      data-testid="rule-card"
      data-rule-id={rule.id}
      className={clsx(
        "flex flex-col gap-4 rounded-2xl border border-zinc-800 p-5",
        active ? "bg-zinc-900" : "bg-zinc-950 opacity-60",
      )}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <span className={clsx("flex h-10 w-10 shrink-0 items-center justify-center rounded-xl", look.badge)} data-testid="rule-type-badge">
            <TypeIcon size={18} />
          </span>
          <div className="min-w-0">
            <h3 className="font-bold break-words text-white" data-testid="rule-name">
              {rule.name}
            </h3>
            <p className="text-[11px] font-bold tracking-wide text-zinc-500">{scheduleCaption(rule)}</p>
          </div>
        </div>
        <div className="flex shrink-0">
          <button type="button" title="Edit Rule" aria-label="Edit Rule" data-testid="rule-edit" onClick={onEdit} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-blue-400">
            <Pencil size={14} />
          </button>
          <button type="button" title="Delete Rule" aria-label="Delete Rule" data-testid="rule-delete" onClick={onDelete} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-red-400">
            <Trash2 size={14} />
          </button>
        </div>
      </div>

      <div>
        <p className="text-xs text-zinc-500">Amount</p>
        <p className={clsx("text-xl font-black", look.text)} data-testid="rule-amount">
          {look.sign}
          {formatCurrency(rule.amount, currency)}
        </p>
      </div>

      <div className="space-y-1 text-xs text-zinc-400">
        <p>
          <span className="text-zinc-500">Account:</span> {rule.account_name}
        </p>
        {transfer ? (
          <p data-testid="rule-counterpart">
            <span className="text-zinc-500">Destination:</span> {rule.transfer_to_account_name ?? "Account"}
          </p>
        ) : (
          <p data-testid="rule-counterpart">
            <span className="text-zinc-500">Category:</span> {rule.category_name ?? "Uncategorized"}
          </p>
        )}
      </div>

      {issue && (
        <p role="status" data-testid="rule-issue" className="flex items-center gap-1.5 rounded-lg bg-amber-500/10 px-2.5 py-1.5 text-xs font-semibold text-amber-400">
          <TriangleAlert size={13} className="shrink-0" />
          {issue}
        </p>
      )}

      <div className="flex items-center justify-between border-t border-zinc-800 pt-3 text-xs">
        <span className="flex items-center gap-1.5 text-zinc-400" data-testid="rule-due">
          <Calendar size={13} />
          Due: {formatDate(rule.next_due_date)}
        </span>
        <span
          data-testid="rule-status"
          className={clsx(
            "rounded px-1.5 py-0.5 text-[10px] font-bold",
            active ? "bg-emerald-500/15 text-emerald-400" : "bg-zinc-800 text-zinc-400",
          )}
        >
          {active ? "Active" : "Paused"}
        </span>
      </div>
    </div>
  );
}
