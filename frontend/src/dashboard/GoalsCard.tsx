import clsx from "clsx";
import { Target, Trophy } from "lucide-react";
import { formatCount, formatPercent } from "../format";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import type { Goal } from "../store/types";
import { cardClass, headingText, linkClass, mutedText } from "./cardStyles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

const SHOWN_GOALS = 3;

export function isGoalReached(goal: Goal): boolean {
  return goal.is_reached === 1 || goal.percentage >= 100;
}

const READS = ["goals"] as const;

/** The first three goals, their amounts in the base currency. */
function GoalsCard({ goals }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const money = useMaskedAmount();
  const light = theme === "light";

  return (
    <section className={cardClass(theme)} data-testid="goals-card">
      <div className="mb-4 flex items-center justify-between">
        <h3 className={clsx("flex items-center gap-2 text-base font-bold", headingText(theme))}>
          <Target size={16} className="text-purple-500" />
          Financial Goals
        </h3>
        <button type="button" onClick={() => setActiveTab("goals")} className={linkClass(theme)}>
          View all ({formatCount(goals.length)}) →
        </button>
      </div>
      {goals.length === 0 ? (
        <div className={clsx("py-4 text-center text-sm", mutedText(theme))}>
          <p>No financial goals created yet.</p>
          <button type="button" onClick={() => setActiveTab("goals")} className={clsx("mt-1", linkClass(theme))}>
            Set a savings target →
          </button>
        </div>
      ) : (
        <ul className="space-y-4">
          {goals.slice(0, SHOWN_GOALS).map((goal) => {
            const reached = isGoalReached(goal);
            return (
              <li key={goal.id}>
                <div className="mb-1 flex items-center justify-between gap-2 text-sm">
                  <span className={clsx("flex min-w-0 items-center gap-1.5 font-bold", headingText(theme))}>
                    <span className="truncate" title={goal.name}>
                      {goal.name}
                    </span>
                    {reached && <Trophy size={14} className="shrink-0 text-amber-500" />}
                  </span>
                  <span className={clsx("shrink-0 text-xs", mutedText(theme))}>
                    {money(goal.current_amount)} / {money(goal.target_amount)} ({formatPercent(goal.percentage, 0)})
                  </span>
                </div>
                <div className={clsx("h-2 overflow-hidden rounded-full", light ? "bg-slate-200" : "bg-zinc-800")}>
                  <div
                    className="h-full rounded-full"
                    style={{ width: `${Math.min(goal.percentage, 100)}%`, backgroundColor: goal.color || "#9333ea" }}
                  />
                </div>
                <div className={clsx("mt-1 flex justify-between text-[11px]", mutedText(theme))}>
                  <span>{reached ? "🎉 Milestone reached!" : `${money(goal.remaining_amount)} remaining`}</span>
                  {goal.target_date && <span>Target: {goal.target_date}</span>}
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

export const goalsCard = dashboardCard(READS, GoalsCard);
