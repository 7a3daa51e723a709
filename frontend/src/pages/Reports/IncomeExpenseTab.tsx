import clsx from "clsx";
import { ArrowDownRight, ArrowUpRight, ChartColumn } from "lucide-react";
import { Bar, BarChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { formatCurrency } from "../../format";
import type { IncomeExpenseTrendItem } from "../../store/types";
import { goodSavingsRate, trendFigures } from "./reportFigures";
import { FigureTiles } from "../shared/FigureTiles";
import { ReportEmpty, ReportLoading } from "./ReportStates";
import { CARD, CARD_CAPTION, CARD_VALUE, CELL, HEAD, TABLE, TOOLTIP_STYLE, codeAmount } from "./reportStyles";

interface IncomeExpenseTabProps {
  rows: readonly IncomeExpenseTrendItem[];
  loading: boolean;
  code: string;
}

const toneOf = (amount: number) => (amount >= 0 ? "text-emerald-400" : "text-red-400");
const signOf = (amount: number) => (amount >= 0 ? "+" : "");

export function IncomeExpenseTab({ rows, loading, code }: IncomeExpenseTabProps) {
  const figures = trendFigures(rows);
  return (
    <div className="space-y-6" data-testid="income-expense-tab">
      <FigureTiles basis={16}>
        <div className={CARD}>
          <p className={clsx(CARD_CAPTION, "flex items-center gap-1")}><ArrowUpRight size={14} className="text-emerald-400" />Total Income</p>
          <p className={clsx(CARD_VALUE, "text-emerald-400")} data-testid="trend-income">{formatCurrency(figures.income, code)}</p>
        </div>
        <div className={CARD}>
          <p className={clsx(CARD_CAPTION, "flex items-center gap-1")}><ArrowDownRight size={14} className="text-red-400" />Total Expenses</p>
          <p className={clsx(CARD_VALUE, "text-red-400")} data-testid="trend-expense">{formatCurrency(figures.expense, code)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Net Cashflow</p>
          <p className={clsx(CARD_VALUE, toneOf(figures.net))} data-testid="trend-net">
            {signOf(figures.net)}
            {formatCurrency(figures.net, code)}
          </p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Savings Rate</p>
          <p
            className={clsx(CARD_VALUE, goodSavingsRate(figures.savingsRate) ? "text-emerald-400" : "text-amber-400")}
            data-testid="trend-savings-rate"
          >
            {figures.savingsRate.toFixed(1)}%
          </p>
        </div>
      </FigureTiles>

      {loading ? (
        <ReportLoading text="Calculating trend metrics..." />
      ) : rows.length === 0 ? (
        <ReportEmpty icon={ChartColumn} title="No Transactions Recorded">
          Add income and expense transactions to view cashflow trends over time.
        </ReportEmpty>
      ) : (
        <>
          <div className={CARD}>
            <h3 className="mb-3 font-bold text-white">Income vs Expense by Month</h3>
            <div className="h-72">
              <ResponsiveContainer width="100%" height="100%">
                <BarChart data={[...rows]}>
                  <CartesianGrid strokeDasharray="3 3" stroke="#27272a" />
                  <XAxis dataKey="period" tick={{ fontSize: 11 }} stroke="#a1a1aa" />
                  <YAxis tick={{ fontSize: 11 }} stroke="#a1a1aa" />
                  <Tooltip formatter={(value, name) => [codeAmount(code, value), name]} contentStyle={TOOLTIP_STYLE} />
                  <Legend />
                  <Bar dataKey="income" name="Income" fill="#10b981" radius={[4, 4, 0, 0]} />
                  <Bar dataKey="expense" name="Expense" fill="#f43f5e" radius={[4, 4, 0, 0]} />
                </BarChart>
              </ResponsiveContainer>
            </div>
          </div>

          <div className="overflow-x-auto rounded-2xl border border-zinc-800 bg-zinc-900">
            <table className={TABLE} data-testid="trend-table">
              <thead className={HEAD}>
                <tr>
                  <th className={CELL}>Period</th>
                  <th className={CELL}>Income ({code})</th>
                  <th className={CELL}>Expense ({code})</th>
                  <th className={CELL}>Net Cashflow ({code})</th>
                </tr>
              </thead>
              {/* Months and figures only: none of them may break over two lines. */}
              <tbody className="whitespace-nowrap">
                {rows.map((row) => (
                  <tr key={row.period} data-testid="trend-row" className="border-b border-zinc-800/70 last:border-0">
                    <td className={clsx(CELL, "font-semibold text-white")}>{row.period}</td>
                    <td className={clsx(CELL, "text-emerald-400")}>+{formatCurrency(row.income, code)}</td>
                    <td className={clsx(CELL, "text-red-400")}>-{formatCurrency(row.expense, code)}</td>
                    <td className={clsx(CELL, "font-bold", toneOf(row.net))} data-testid="trend-row-net">
                      {signOf(row.net)}
                      {formatCurrency(row.net, code)}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </>
      )}
    </div>
  );
}
