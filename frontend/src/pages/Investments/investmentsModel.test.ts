import { describe, expect, it } from "vitest";
import { makeHolding } from "../../test/records";
import { STORAGE_KEYS } from "../../format";
import { allocationByHolding, allocationByType, freshness, parsePrice, percentLine, visibleHoldings } from "./investmentsModel";

describe("freshness of a price", () => {
  it.each([
    [0, "Updated today", "fresh"],
    [1, "Yesterday", "recent"],
    [2, "2 days ago", "aging"],
    [7, "7 days ago", "aging"],
    [8, "Stale (8d ago)", "stale"],
    [400, "Stale (400d ago)", "stale"],
  ])("%i days", (days, text, tone) => {
    expect(freshness(days)).toEqual({ text, tone });
  });
});

describe("allocation", () => {
  const holdings = [
    makeHolding(1, { asset_type: "stock", symbol: "AAA", base_current_value: 100.005 }),
    makeHolding(2, { asset_type: "mutual_fund", symbol: "FUND", base_current_value: 200 }),
    makeHolding(3, { asset_type: "stock", symbol: "BBB", base_current_value: 0.5 }),
    makeHolding(4, { asset_type: "crypto", symbol: "OLD", base_current_value: 5000, is_archived: 1 }),
  ];

  it("by asset type sums active holdings per type, in order of first appearance", () => {
    expect(allocationByType(holdings)).toEqual([
      // 100.505 of 300.505: the half cent rounds up, as does the share 33.4453...
      { name: "STOCK", value: 100.51, percentage: 33.45, color: "#3b82f6" },
      { name: "MUTUAL FUND", value: 200, percentage: 66.55, color: "#10b981" },
    ]);
  });

  it("by holding names each active holding by symbol with the palette by position", () => {
    const entries = allocationByHolding(holdings);
    expect(entries.map((e) => [e.name, e.value, e.percentage, e.color])).toEqual([
      ["AAA", 100.01, 33.28, "#10b981"],
      ["FUND", 200, 66.55, "#3b82f6"],
      ["BBB", 0.5, 0.17, "#f59e0b"],
    ]);
    const many = Array.from({ length: 11 }, (_, i) => makeHolding(i + 1, { base_current_value: 1 }));
    expect(allocationByHolding(many)[10].color).toBe("#10b981");
  });

  it("has no entries when the active total is zero or below, and an unknown type takes the 'other' colour", () => {
    const zero = [makeHolding(1, { base_current_value: 0 }), makeHolding(2, { base_current_value: 0 })];
    expect(allocationByType(zero)).toEqual([]);
    expect(allocationByHolding(zero)).toEqual([]);
    expect(allocationByType([makeHolding(1, { asset_type: "bond" })])[0].color).toBe("#8b5cf6");
  });
});

describe("visible holdings", () => {
  const holdings = [
    makeHolding(1, { symbol: "BTC", asset_type: "crypto" }),
    makeHolding(2, { symbol: "XYZ", name: "Abtc Fund", asset_type: "mutual_fund" }),
    makeHolding(3, { symbol: "RELIANCE", name: "Reliance Industries" }),
    makeHolding(4, { symbol: "OLDBTC", is_archived: 1 }),
  ];
  const ids = (search: string, asset = "all" as const, showArchived = false) =>
    visibleHoldings(holdings, { search, asset, showArchived }).map((h) => h.id);

  it.each([
    ["btc", [1, 2]],
    ["   ", [1, 2, 3]],
    [" Industries", [3]],
    [" btc", []],
  ])("search %j", (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });

  it("filters by asset type and shows archived rows only when asked", () => {
    expect(visibleHoldings(holdings, { search: "", asset: "crypto", showArchived: false }).map((h) => h.id)).toEqual([1]);
    expect(ids("btc", "all", true)).toEqual([1, 2, 4]);
  });
});

describe("typed prices and P&L lines", () => {
  it.each([
    ["101.25", 101.25],
    ["0", 0],
    [" 7 ", 7],
    ["", null],
    ["abc", null],
    ["-5", null],
    ["0x10", null],
    ["12abc", null],
  ])("parsePrice(%j)", (text, expected) => {
    expect(parsePrice(text)).toBe(expected);
  });

  it("leads a gain with ▲ + and a loss with ▼ and its own minus", () => {
    expect(percentLine(0, 0)).toBe("▲ +0.00%");
    expect(percentLine(-10, -3.1)).toBe("▼ -3.10%");
    expect(percentLine(5, undefined)).toBe("▲ +0.00%");
    localStorage.setItem(STORAGE_KEYS.numberFormat, "international");
    expect(percentLine(5, 11233.37)).toBe("▲ +11,233.37%");
    localStorage.removeItem(STORAGE_KEYS.numberFormat);
  });
});
