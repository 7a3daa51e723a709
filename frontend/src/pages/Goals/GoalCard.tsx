import { Calendar, Pencil, Plus, Target, Trash2, Trophy, Wallet } from "lucide-react";
import { formatCurrency, formatDate, formatPercent } from "../../format";
import type { Account, Goal } from "../../store/types";
import { DEFAULT_GOAL_COLOR, isAchieved, targetDateFigures } from "./goalModel";

interface GoalCardProps {
  goal: Goal;
  accounts: readonly Account[];
  baseCurrency: string;
  onEdit: () => void;
  onDelete: () => void;
  onContribute: () => void;
}

export function GoalCard({ goal, accounts, baseCurrency, onEdit, onDelete, onContribute }: GoalCardProps) {
  const account = accounts.find((candidate) => candidate.id === goal.account_id);
  const achieved = isAchieved(goal);
  const dated = targetDateFigures(goal);
  const money = (value: number) => formatCurrency(value, baseCurrency);
  const color = goal.color || DEFAULT_GOAL_COLOR;

  return (
    <div data-testid="goal-card" data-goal-id={goal.id} className="flex flex-col gap-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <div
            className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border"
            style={{ backgroundColor: `${goal.color}25`, borderColor: `${goal.color}50` }}
          >
            <Target size={20} style={{ color: goal.color }} />
          </div>
          <div className="min-w-0">
            <h3 className="truncate font-bold text-white" data-testid="goal-name" title={goal.name}>{goal.name}</h3>
            {account && (
              <p className="flex items-center gap-1 text-xs text-zinc-500">
                <Wallet size={12} />
                {account.name}
              </p>
            )}
          </div>
        </div>
        <div className="flex shrink-0">
          <button type="button" title="Edit Goal" aria-label="Edit Goal" data-testid="goal-edit" onClick={onEdit} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-blue-400">
            <Pencil size={14} />
          </button>
          <button type="button" title="Delete Goal" aria-label="Delete Goal" data-testid="goal-delete" onClick={onDelete} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-rose-400">
            <Trash2 size={14} />
          </button>
        </div>
      </div>

      {achieved ? (
        <div className="flex items-center gap-2 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm font-bold text-amber-400" data-testid="goal-achieved">
          <Trophy size={16} />
          Goal Milestone Achieved! 🎉
        </div>
      ) : (
        dated && (
          <div className="flex items-center justify-between gap-2 text-xs text-zinc-400">
            <span className="flex items-center gap-1" data-testid="goal-date">
              <Calendar size={12} />
              {dated.reached ? "Target date reached" : `${formatDate(goal.target_date)} (${dated.daysLeft}d left)`}
            </span>
            {!dated.reached && dated.monthly > 0 && (
              <span className="font-bold text-zinc-200" data-testid="goal-monthly">~{money(dated.monthly)}/mo</span>
            )}
          </div>
        )
      )}

      <div className="flex justify-between text-sm">
        <div>
          <p className="text-[11px] font-semibold text-zinc-500">Saved</p>
          <p className="font-black text-white" data-testid="goal-saved">{money(goal.current_amount)}</p>
        </div>
        <div className="text-right">
          <p className="text-[11px] font-semibold text-zinc-500">Target</p>
          <p className="font-black text-zinc-300" data-testid="goal-target">{money(goal.target_amount)}</p>
        </div>
      </div>

      <div>
        <div className="mb-1 flex justify-between text-xs font-bold">
          <span style={{ color: goal.color }} data-testid="goal-percentage">{formatPercent(goal.percentage, 0)} Saved</span>
          <span className="text-zinc-400" data-testid="goal-remaining">{money(goal.remaining_amount)} left</span>
        </div>
        <div className="h-2 overflow-hidden rounded-full bg-zinc-800">
          <div className="h-full rounded-full" style={{ width: `${Math.min(100, goal.percentage)}%`, backgroundColor: color }} />
        </div>
      </div>

      {goal.note && <p className="line-clamp-2 text-xs text-zinc-400 italic">"{goal.note}"</p>}

      <button type="button" data-testid="goal-contribute" onClick={onContribute} className="mt-auto flex w-full items-center justify-center gap-2 rounded-lg border border-zinc-700 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800">
        <Plus size={14} />
        Add Money / Deposit
      </button>
    </div>
  );
}
