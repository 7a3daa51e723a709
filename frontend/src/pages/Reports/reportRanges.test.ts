import { describe, expect, it } from "vitest";
import { RANGE_PRESETS, netWorthLimit, rangeDates, reportFilter, type RangeId } from "./reportRanges";

// Local times, late in the day, so that a UTC-based slip would show.
const MARCH_15 = new Date(2026, 2, 15, 23, 30);
const JANUARY_5 = new Date(2026, 0, 5, 23, 30);
const LEAP_MARCH_1 = new Date(2024, 2, 1, 0, 15);

describe("range presets", () => {
  it("come in the bar's order with their labels", () => {
    expect(RANGE_PRESETS.map((p) => `${p.id}:${p.label}`)).toEqual([
      "this_month:This Month", "last_month:Last Month", "last_30_days:Last 30 Days", "last_90_days:Last 90 Days",
      "this_year:This Year", "all_time:All Time", "custom:Custom",
    ]);
  });

  it.each<[RangeId, Date, string | null, string | null]>([
    ["this_month", MARCH_15, "2026-03-01", "2026-03-31"],
    ["this_month", LEAP_MARCH_1, "2024-03-01", "2024-03-31"],
    ["last_month", MARCH_15, "2026-02-01", "2026-02-28"],
    ["last_month", LEAP_MARCH_1, "2024-02-01", "2024-02-29"],
    ["last_month", JANUARY_5, "2025-12-01", "2025-12-31"],
    ["last_30_days", MARCH_15, "2026-02-13", "2026-03-15"],
    ["last_30_days", JANUARY_5, "2025-12-06", "2026-01-05"],
    ["last_90_days", MARCH_15, "2025-12-15", "2026-03-15"],
    ["this_year", JANUARY_5, "2026-01-01", "2026-12-31"],
    ["all_time", MARCH_15, null, null],
  ])("%s on %s", (range, now, start, end) => {
    expect(rangeDates(range, now)).toEqual({ start, end });
  });

  it("takes a custom range from the two inputs, an empty one as no bound", () => {
    expect(rangeDates("custom", MARCH_15, { start: "", end: "" })).toEqual({ start: null, end: null });
    expect(rangeDates("custom", MARCH_15, { start: "2025-06-01", end: "" })).toEqual({ start: "2025-06-01", end: null });
  });
});

describe("the report filter", () => {
  it("carries the dates and the chosen account's id as a number, null for all accounts", () => {
    expect(reportFilter("this_month", MARCH_15, { start: null, end: null }, "all")).toEqual({
      start_date: "2026-03-01", end_date: "2026-03-31", account_id: null,
    });
    expect(reportFilter("all_time", MARCH_15, { start: null, end: null }, "12")).toEqual({
      start_date: null, end_date: null, account_id: 12,
    });
  });
});

describe("net-worth snapshots per range", () => {
  it.each<[RangeId, number]>([
    ["last_30_days", 30],
    ["last_90_days", 90],
    ["this_month", 365],
    ["last_month", 365],
    ["this_year", 365],
    ["all_time", 365],
    ["custom", 365],
  ])("%s loads %i", (range, limit) => {
    expect(netWorthLimit(range)).toBe(limit);
  });
});
