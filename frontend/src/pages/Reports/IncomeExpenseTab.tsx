import clsx from "clsx";
import { ArrowDownRight, ArrowUpRight, ChartColumn } from "lucide-react";
import { Bar, BarChart, Line, Text, Tooltip, XAxis, YAxis, type XAxisTickContentProps } from "recharts";
import { formatCurrency, formatCurrencyShort, formatPercent } from "../../format";
import type { IncomeExpenseTrendItem } from "../../store/types";
import { plainBar } from "./plainBar";
import { SeriesBars, UNDRAWN } from "./seriesBars";
import { AfterFrames } from "./drawnLater";
import { CategoryGrid } from "./categoryGrid";
import { goodSavingsRate, trendFigures } from "./reportFigures";
import { animates } from "../shared/MeasuredChart";
import { ChartAboveLegend } from "./legendBelow";
import { FigureTiles } from "../shared/FigureTiles";
import { ReportEmpty, ReportLoading } from "./ReportStates";
import { CARD, CARD_CAPTION, CARD_VALUE, CELL, HEAD, TABLE, TOOLTIP_STYLE } from "./reportStyles";

interface IncomeExpenseTabProps {
  rows: readonly IncomeExpenseTrendItem[];
  loading: boolean;
  code: string;
}

// Every how many periods a label is written: as many as fit side by side, some 50 px each ("2024-03" and
// a gap). Given as a number, the chart places its labels without measuring each text in the page first
// (120 months of measuring hold the window for a moment).
const PERIOD_LABEL_PX = 50;
export const periodTickInterval = (periods: number, width: number) =>
  Math.max(0, Math.ceil((periods * PERIOD_LABEL_PX) / Math.max(width, 1)) - 1);

// A month's label, written as the chart writes its labels but without first measuring its words in the page
// to break it over lines: a month ("2024-03") is one word and never breaks, and each new one measured is a
// layout of the page.
export function PeriodTick(props: XAxisTickContentProps) {
  return (
    <Text {...props} className="recharts-cartesian-axis-tick-value" width={undefined} fontSize={11}>
      {String(props.payload.value)}
    </Text>
  );
}

const TOP_ROUNDED = [4, 4, 0, 0];
const TOP_ROUNDED_BAR = plainBar(TOP_ROUNDED);
const TREND_SERIES = [
  { key: "income", name: "Income", fill: "#10b981" },
  { key: "expense", name: "Expense", fill: "#f43f5e" },
] as const;

const toneOf = (amount: number) => (amount >= 0 ? "text-emerald-400" : "text-red-400");
const signOf = (amount: number) => (amount >= 0 ? "+" : "");

export function IncomeExpenseTab({ rows, loading, code }: IncomeExpenseTabProps) {
  const figures = trendFigures(rows);
  const animated = animates(2 * rows.length);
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
            {formatPercent(figures.savingsRate)}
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
            <div className="relative h-72" role="img" aria-label="Income vs expense by month chart">
              <ChartAboveLegend series={TREND_SERIES}>
                {({ width, height, margin }) => (
                  <BarChart width={width} height={height} margin={margin} data={[...rows]}>
                    <CategoryGrid first={rows[0].period} strokeDasharray="3 3" stroke="#27272a" />
                    <XAxis dataKey="period" tick={PeriodTick} stroke="#a1a1aa" interval={periodTickInterval(rows.length, width)} />
                    <YAxis tick={{ fontSize: 11 }} stroke="#a1a1aa" tickFormatter={(value) => formatCurrencyShort(value, code)} />
                    <AfterFrames frames={2}>
                      <Tooltip formatter={(value, name) => [formatCurrency(value, code), name]} contentStyle={TOOLTIP_STYLE} />
                    </AfterFrames>
                    {/* A short trend grows the chart's own bars into place. A long one registers each series
                        with the chart (axes, tooltip) by a line that is never drawn, and draws its bars as one
                        layer of paths (seriesBars.tsx) a frame after the axes; the tooltip, unseen until pointed
                        at or reached by the keyboard, joins a frame after that. The legend is the page's
                        (legendBelow.tsx), laid out before the chart is drawn. */}
                    {animated
                      ? TREND_SERIES.map((s) => (
                          <Bar key={s.key} dataKey={s.key} name={s.name} fill={s.fill} shape={TOP_ROUNDED_BAR} isAnimationActive />
                        ))
                      : TREND_SERIES.map((s) => (
                          <Line key={s.key} dataKey={s.key} name={s.name} stroke={s.fill} strokeOpacity={0} legendType="rect" dot={false} activeDot={false} isAnimationActive={false} shape={UNDRAWN} />
                        ))}
                    {!animated && <SeriesBars rows={rows} category="period" series={TREND_SERIES} radius={TOP_ROUNDED} />}
                  </BarChart>
                )}
              </ChartAboveLegend>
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
