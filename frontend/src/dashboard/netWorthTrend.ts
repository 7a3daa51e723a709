import { useMemo } from "react";
import { todayIso } from "../format";
import type { NetWorthSnapshotItem, Theme } from "../store/types";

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

/** What the card hands its trend chart. */
export interface NetWorthTrendChartProps {
  series: readonly TrendPoint[];
  masked: (amount: unknown) => string;
  theme: Theme;
}
