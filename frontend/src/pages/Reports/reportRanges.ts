// The Reports page's date ranges, the filter its two bookkeeping reports are asked with, and how
// many net-worth snapshots each range shows.
import { todayIso } from "../../format";
import type { ReportDateFilter } from "../../store/types";

export type RangeId = "this_month" | "last_month" | "last_30_days" | "last_90_days" | "this_year" | "all_time" | "custom";

export const RANGE_PRESETS: readonly { id: RangeId; label: string }[] = [
  { id: "this_month", label: "This Month" },
  { id: "last_month", label: "Last Month" },
  { id: "last_30_days", label: "Last 30 Days" },
  { id: "last_90_days", label: "Last 90 Days" },
  { id: "this_year", label: "This Year" },
  { id: "all_time", label: "All Time" },
  { id: "custom", label: "Custom" },
];

export interface DateRange {
  start: string | null;
  end: string | null;
}

/** The range's first and last day in local time; day 0 of a month is the last day of the one before. */
export function rangeDates(range: RangeId, now: Date, custom: DateRange = { start: null, end: null }): DateRange {
  const year = now.getFullYear();
  const month = now.getMonth();
  const day = (y: number, m: number, d: number) => todayIso(new Date(y, m, d));
  switch (range) {
    case "this_month":
      return { start: day(year, month, 1), end: day(year, month + 1, 0) };
    case "last_month":
      return { start: day(year, month - 1, 1), end: day(year, month, 0) };
    case "last_30_days":
      return { start: day(year, month, now.getDate() - 30), end: todayIso(now) };
    case "last_90_days":
      return { start: day(year, month, now.getDate() - 90), end: todayIso(now) };
    case "this_year":
      return { start: day(year, 0, 1), end: day(year, 11, 31) };
    case "all_time":
      return { start: null, end: null };
    case "custom":
      return { start: custom.start || null, end: custom.end || null };
  }
}

/** "all" or an account's id as the select holds it. */
export type AccountChoice = "all" | string;

export function reportFilter(range: RangeId, now: Date, custom: DateRange, account: AccountChoice): ReportDateFilter {
  const { start, end } = rangeDates(range, now, custom);
  return { start_date: start, end_date: end, account_id: account === "all" ? null : Number(account) };
}

/** Snapshots are counted, not days: the last 30 or 90 of them, else a year's worth. */
export function netWorthLimit(range: RangeId): number {
  if (range === "last_30_days") return 30;
  if (range === "last_90_days") return 90;
  return 365;
}
