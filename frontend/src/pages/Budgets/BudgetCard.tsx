import clsx from "clsx";
import { AlertTriangle, Pencil, Trash2 } from "lucide-react";
import { formatCurrency, formatDate } from "../../format";
import type { BudgetProgress } from "../../store/types";
import {
  TONE_CLASSES,
  barWidthPercent,
  capitalised,
  progressTone,
  projectedExcess,
  showsBaseAmount,
  spentBadgeText,
} from "./budgetCardModel";

interface BudgetCardProps {
  budget: BudgetProgress;
  currency: string;
  onEdit: () => void;
  onDelete: () => void;
}

export function BudgetCard({ budget, currency, onEdit, onDelete }: BudgetCardProps) {
  const percent = budget.progress_percent;
  const tone = TONE_CLASSES[progressTone(percent)];
  const money = (amount: number) => formatCurrency(amount, currency);

  return (
    <div className="flex flex-col gap-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-5" data-testid="budget-card" data-budget-id={budget.id}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <h3 className="font-bold break-words text-white" data-testid="budget-name">
              {budget.name}
            </h3>
            <span className={clsx("rounded px-1.5 py-0.5 text-[11px] font-bold", tone.badge)} data-testid="budget-percent">
              {spentBadgeText(percent)}
            </span>
            {budget.rollover && (
              <span className="rounded bg-indigo-500/15 px-1.5 py-0.5 text-[11px] font-bold text-indigo-300">Rollover</span>
            )}
          </div>
          <p className="mt-1 text-xs text-zinc-500" data-testid="budget-window">
            {capitalised(budget.period)} • {formatDate(budget.period_start)} to {formatDate(budget.period_end)} •{" "}
            {budget.days_remaining}d left
          </p>
        </div>
        <div className="flex shrink-0">
          <button type="button" title="Edit Budget" aria-label="Edit Budget" data-testid="budget-edit" onClick={onEdit} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-blue-400">
            <Pencil size={14} />
          </button>
          <button type="button" title="Delete Budget" aria-label="Delete Budget" data-testid="budget-delete" onClick={onDelete} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-red-400">
            <Trash2 size={14} />
          </button>
        </div>
      </div>

      <div className="flex flex-wrap items-baseline gap-x-2 text-sm text-zinc-400">
        <span className="text-xl font-black text-white" data-testid="budget-spent">
          {money(budget.spent)}
        </span>
        <span data-testid="budget-limit">of {money(budget.effective_amount)}</span>
        {showsBaseAmount(budget) && (
          <span className="text-xs font-semibold text-indigo-400" data-testid="budget-base-amount">
            (base: {money(budget.amount)})
          </span>
        )}
      </div>

      <div className="h-2.5 w-full overflow-hidden rounded-full bg-zinc-800">
        <div
          className={clsx("h-full rounded-full", tone.bar)}
          style={{ width: `${barWidthPercent(percent)}%` }}
          data-testid="budget-bar"
        />
      </div>

      <div className="flex items-center justify-between gap-3 text-xs">
        {budget.remaining >= 0 ? (
          <span className="font-semibold text-zinc-300" data-testid="budget-remaining">
            {money(budget.remaining)} remaining
          </span>
        ) : (
          <span className="font-semibold text-rose-400" data-testid="budget-remaining">
            Over budget by {money(Math.abs(budget.remaining))}
          </span>
        )}
        <span className="text-zinc-500">{budget.days_remaining} days remaining</span>
      </div>

      {budget.is_pace_warning && (
        // Not "rounded-xl": the theme layer repaints those boxes as plain cards, and this one must stay amber.
        <div className="flex gap-2 rounded-[0.75rem] border border-amber-500/30 bg-amber-500/10 p-3 text-xs text-amber-300" data-testid="budget-pace-warning">
          <AlertTriangle size={16} className="mt-0.5 shrink-0" />
          <div>
            <p className="font-bold">Pace Warning</p>
            <p data-testid="budget-pace-text">
              At current pace, projected spending is <strong>{money(budget.projected_spent)}</strong> by period end,
              exceeding limit by <strong>{money(projectedExcess(budget))}</strong>.
            </p>
          </div>
        </div>
      )}

      <div className="flex flex-wrap items-center gap-1.5 text-xs">
        <span className="text-zinc-500">Categories:</span>
        {budget.category_names.map((name, index) => (
          <span key={`${budget.category_ids[index] ?? name}-${index}`} className="rounded-full bg-zinc-800 px-2 py-0.5 text-zinc-300" data-testid="budget-category-chip">
            {name}
          </span>
        ))}
      </div>
    </div>
  );
}
