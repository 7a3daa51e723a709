// The figures the two bookkeeping tabs compute from the report rows, and the categories' colours.
import type { CategorySpendingReportItem, IncomeExpenseTrendItem } from "../../store/types";
import { formatPercent } from "../../format";

export const CATEGORY_PALETTE = [
  "#10b981", "#3b82f6", "#f59e0b", "#ec4899", "#8b5cf6", "#06b6d4", "#f97316", "#14b8a6",
  "#6366f1", "#e11d48", "#84cc16", "#a855f7", "#64748b", "#eab308", "#0ea5e9",
] as const;

export const categoryColour = (index: number) => CATEGORY_PALETTE[index % CATEGORY_PALETTE.length];

export interface SpendingFigures {
  total: number;
  count: number;
  /** "Food (42.5%)", or "—" without rows. */
  top: string;
}

export function spendingFigures(rows: readonly CategorySpendingReportItem[]): SpendingFigures {
  const first = rows[0];
  return {
    total: rows.reduce((sum, row) => sum + row.total_spent, 0),
    count: rows.length,
    top: first ? `${first.category_name} (${formatPercent(first.percentage)})` : "—",
  };
}

export interface TrendFigures {
  income: number;
  expense: number;
  net: number;
  /** Net cashflow as a share of income, in percent; 0 without income. */
  savingsRate: number;
}

export function trendFigures(rows: readonly IncomeExpenseTrendItem[]): TrendFigures {
  const income = rows.reduce((sum, row) => sum + row.income, 0);
  const expense = rows.reduce((sum, row) => sum + row.expense, 0);
  const net = income - expense;
  return { income, expense, net, savingsRate: income > 0 ? (net / income) * 100 : 0 };
}

/** A savings rate of 20 % or more is good. */
export const goodSavingsRate = (rate: number) => rate >= 20;
