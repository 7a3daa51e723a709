import { Suspense, lazy, useCallback, useMemo, useState } from "react";
import { useRevealHold } from "../shell/stepwiseReveal";
import { todayIso } from "../format";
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

export function useTrendSeries(history: readonly NetWorthSnapshotItem[], netWorth: number | undefined): TrendPoint[] {
  return useMemo(() => trendSeries(history, netWorth), [history, netWorth]);
}

export interface NetWorthTrendChartProps {
  series: TrendPoint[];
  masked: (amount: unknown) => string;
  /** Told once the chart has been drawn for the first time. */
  onDrawn?: () => void;
}

// Asked for as soon as this module runs, during the splash, so that it is in when the dashboard shows.
// Once in, the chart is drawn directly: through Suspense, React would hold its first drawing back for up to
// 300 ms after the fallback showed.
type AreaChartModule = typeof import("./NetWorthAreaChart");
let areaChartModule: AreaChartModule | null = null;
const areaChart = import("./NetWorthAreaChart").then((m) => (areaChartModule = m));
const LazyAreaChart = lazy(() => areaChart.then((m) => ({ default: m.NetWorthAreaChart })));

/**
 * The snapshot trend; its box stays empty (and busy) for the moment the chart module takes to arrive. On
 * the first screen the page's next part waits until the chart has drawn. The chart itself is drawn again
 * only when what it shows changes, not when this wrapper is (its hold let go, the steps done).
 */
export function NetWorthTrendChart({ series, masked }: NetWorthTrendChartProps) {
  const [drawn, setDrawn] = useState(false);
  useRevealHold(drawn);
  const onDrawn = useCallback(() => setDrawn(true), []);
  const chartProps = { series, masked, onDrawn };
  if (areaChartModule) return <areaChartModule.NetWorthAreaChart {...chartProps} />;
  return (
    <Suspense fallback={<div className="h-full w-full" aria-busy="true" />}>
      <LazyAreaChart {...chartProps} />
    </Suspense>
  );
}
