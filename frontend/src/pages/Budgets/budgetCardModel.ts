// What a budget card shows, from the progress figures the back end computes.
import type { BudgetProgress } from "../../store/types";
import { formatPercent } from "../../format";

export type ProgressTone = "rose" | "amber" | "emerald";

/** Over the limit is rose, from 80 % up to the limit amber, below that green. */
export function progressTone(percent: number): ProgressTone {
  if (percent > 100) return "rose";
  if (percent >= 80) return "amber";
  return "emerald";
}

export function spentBadgeText(percent: number): string {
  return `${formatPercent(percent, 0)} Spent`;
}

/** The bar is never drawn past full. */
export function barWidthPercent(percent: number): number {
  return Math.max(0, Math.min(percent, 100));
}

export function capitalised(text: string): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

/** The limit was raised by rollover in this window. */
export function showsBaseAmount(budget: BudgetProgress): boolean {
  return budget.effective_amount !== budget.amount;
}

/** How far the projection goes past the limit (shown in the pace warning). */
export function projectedExcess(budget: BudgetProgress): number {
  return budget.projected_spent - budget.effective_amount;
}

export const TONE_CLASSES: Record<ProgressTone, { badge: string; bar: string }> = {
  rose: { badge: "bg-rose-500/15 text-rose-400", bar: "bg-rose-500" },
  amber: { badge: "bg-amber-500/15 text-amber-400", bar: "bg-amber-500" },
  emerald: { badge: "bg-emerald-500/15 text-emerald-400", bar: "bg-emerald-500" },
};
