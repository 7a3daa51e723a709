import clsx from "clsx";
import { ChartPie } from "lucide-react";
import { Bar, BarChart, Cell, Pie, PieChart, Tooltip, XAxis, YAxis } from "recharts";
import { formatCount, formatCurrency, formatPercent } from "../../format";
import type { CategorySpendingReportItem } from "../../store/types";
import { categoryColour, spendingFigures } from "./reportFigures";
import { MeasuredChart, animates } from "../shared/MeasuredChart";
import { FigureTiles } from "../shared/FigureTiles";
import { ReportEmpty, ReportLoading } from "./ReportStates";
import { CARD, CARD_CAPTION, CARD_VALUE, CELL, HEAD, TABLE, TOOLTIP_STYLE } from "./reportStyles";

interface SpendingTabProps {
  rows: readonly CategorySpendingReportItem[];
  loading: boolean;
  code: string;
}

export function SpendingTab({ rows, loading, code }: SpendingTabProps) {
  const figures = spendingFigures(rows);
  return (
    <div className="space-y-6" data-testid="spending-tab">
      <FigureTiles basis={16}>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Total Spending</p>
          <p className={clsx(CARD_VALUE, "text-red-400")} data-testid="spending-total">{formatCurrency(figures.total, code)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Categories Active</p>
          <p className={clsx(CARD_VALUE, "text-white")} data-testid="spending-count">{formatCount(figures.count)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Top Spending Category</p>
          {/* A name, not a figure: it gives way with "…" (w-0 keeps it from widening the tile). */}
          <p className={clsx(CARD_VALUE, "w-0 min-w-full truncate text-white")} data-testid="spending-top" title={figures.top}>
            {figures.top}
          </p>
        </div>
      </FigureTiles>

      {loading ? (
        <ReportLoading text="Calculating category spending..." />
      ) : rows.length === 0 ? (
        <ReportEmpty icon={ChartPie} title="No Expense Transactions Found">
          There are no confirmed expenses recorded for the selected date range and account.
        </ReportEmpty>
      ) : (
        <>
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
            <div className={CARD}>
              <h3 className="mb-3 font-bold text-white">Spending Distribution</h3>
              <div className="h-64" role="img" aria-label="Spending distribution chart">
                <MeasuredChart>
                  {({ width, height }) => (
                    <PieChart width={width} height={height}>
                      <Pie data={[...rows]} isAnimationActive={animates(rows.length)} dataKey="total_spent" nameKey="category_name" innerRadius={65} outerRadius={95} paddingAngle={3}>
                        {rows.map((row, index) => (
                          <Cell key={`${row.category_id}-${row.category_name}`} fill={categoryColour(index)} />
                        ))}
                      </Pie>
                      <Tooltip formatter={(value) => [formatCurrency(value, code), "Spent"]} contentStyle={TOOLTIP_STYLE} />
                    </PieChart>
                  )}
                </MeasuredChart>
              </div>
            </div>
            <div className={CARD}>
              <h3 className="mb-3 font-bold text-white">Top Categories (Ranked)</h3>
              <div className="h-64" role="img" aria-label="Top categories chart">
                <MeasuredChart>
                  {({ width, height }) => (
                    <BarChart width={width} height={height} data={rows.slice(0, 8)} layout="vertical" margin={{ left: 20, right: 10 }}>
                      <XAxis type="number" hide />
                      <YAxis type="category" dataKey="category_name" width={110} tick={{ fontSize: 11 }} stroke="#a1a1aa" />
                      <Tooltip formatter={(value) => [formatCurrency(value, code), "Spent"]} contentStyle={TOOLTIP_STYLE} />
                      <Bar dataKey="total_spent" name="Spent" fill="#8b5cf6" radius={[0, 6, 6, 0]} />
                    </BarChart>
                  )}
                </MeasuredChart>
              </div>
            </div>
          </div>

          <div className="overflow-x-auto rounded-2xl border border-zinc-800 bg-zinc-900">
            <table className={TABLE} data-testid="spending-table">
              <thead className={HEAD}>
                <tr>
                  <th className={CELL}>Category</th>
                  <th className={CELL}>Txns</th>
                  <th className={CELL}>Total Spent ({code})</th>
                  <th className={CELL}>% of Total</th>
                  <th className={CELL}>Progress</th>
                </tr>
              </thead>
              <tbody>
                {rows.map((row, index) => (
                  <tr key={`${row.category_id}-${row.category_name}`} data-testid="spending-row" className="border-b border-zinc-800/70 last:border-0">
                    <td className={CELL}>
                      <span className="flex items-center gap-2 font-semibold text-white">
                        <span className="h-2.5 w-2.5 rounded-full" data-testid="spending-dot" style={{ backgroundColor: categoryColour(index) }} />
                        {row.category_name}
                      </span>
                    </td>
                    <td className={clsx(CELL, "text-zinc-300")}>{formatCount(row.transaction_count)}</td>
                    <td className={clsx(CELL, "whitespace-nowrap font-bold text-red-400")}>{formatCurrency(row.total_spent, code)}</td>
                    <td className={clsx(CELL, "text-zinc-300")}>{formatPercent(row.percentage)}</td>
                    <td className={CELL}>
                      <div className="h-2 w-32 overflow-hidden rounded-full bg-zinc-800">
                        <div className="h-full rounded-full" style={{ width: `${Math.min(row.percentage, 100)}%`, backgroundColor: categoryColour(index) }} />
                      </div>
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
