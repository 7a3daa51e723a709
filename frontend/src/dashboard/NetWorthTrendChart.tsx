import { Suspense, lazy, useMemo } from "react";
import { todayIso } from "../format";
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

export interface NetWorthTrendChartProps {
  series: TrendPoint[];
  masked: (amount: unknown) => string;
}

// Asked for as soon as this module runs, during the splash, so that it is in when the dashboard shows.
const areaChart = import("./NetWorthAreaChart");
const NetWorthAreaChart = lazy(() => areaChart.then((m) => ({ default: m.NetWorthAreaChart })));

/** The snapshot trend; its box stays empty for the moment the chart module takes to arrive. */
export function NetWorthTrendChart(props: NetWorthTrendChartProps) {
  return (
    <Suspense fallback={null}>
      <NetWorthAreaChart {...props} />
    </Suspense>
  );
}
