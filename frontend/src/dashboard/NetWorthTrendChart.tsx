import { useMemo } from "react";
import { Area, AreaChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { formatDate, todayIso } from "../format";
import { useAppStore } from "../store";
import type { NetWorthSnapshotItem } from "../store/types";

export interface TrendPoint {
  date: string;
  net_worth: number;
}

/** One point per snapshot, oldest first; before the first snapshot, today at the current figure. */
export function trendSeries(history: readonly NetWorthSnapshotItem[], currentNetWorth: number | undefined): TrendPoint[] {
  if (history.length === 0) return [{ date: todayIso(), net_worth: currentNetWorth ?? 0 }];
  return history.map((snapshot) => ({ date: snapshot.snapshot_date, net_worth: snapshot.net_worth }));
}

export function useTrendSeries(): TrendPoint[] {
  const history = useAppStore((s) => s.netWorthHistory);
  const netWorth = useAppStore((s) => s.netWorthSummary?.net_worth);
  return useMemo(() => trendSeries(history, netWorth), [history, netWorth]);
}

interface NetWorthTrendChartProps {
  series: TrendPoint[];
  masked: (amount: unknown) => string;
}

export function NetWorthTrendChart({ series, masked }: NetWorthTrendChartProps) {
  const light = useAppStore((s) => s.theme) === "light";
  return (
    <ResponsiveContainer width="100%" height="100%">
      <AreaChart data={series} margin={{ top: 5, right: 10, left: 10, bottom: 0 }}>
        <defs>
          <linearGradient id="networthGradient" x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor="#8b5cf6" stopOpacity={0.4} />
            <stop offset="95%" stopColor="#8b5cf6" stopOpacity={0} />
          </linearGradient>
        </defs>
        <XAxis
          dataKey="date"
          tickFormatter={(value) => formatDate(String(value))}
          tick={{ fontSize: 10, fontWeight: 700 }}
          tickLine={false}
          stroke={light ? "#64748b" : "#a1a1aa"}
        />
        <YAxis hide domain={["auto", "auto"]} />
        <Tooltip
          labelFormatter={(label) => formatDate(String(label))}
          formatter={(value) => [masked(value), "Net Worth"]}
          contentStyle={{
            background: light ? "#ffffff" : "#18181b",
            border: `1px solid ${light ? "#cbd5e1" : "#3f3f46"}`,
            borderRadius: "0.75rem",
            fontSize: "11px",
            fontWeight: 800,
          }}
          itemStyle={{ color: "#7c3aed" }}
        />
        <Area type="monotone" dataKey="net_worth" stroke="#a855f7" strokeWidth={2.5} fill="url(#networthGradient)" />
      </AreaChart>
    </ResponsiveContainer>
  );
}
