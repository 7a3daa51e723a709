import { describe, expect, it } from "vitest";
import { exchangeRateBetween } from "../store/exchangeRate";
import type { Account, ExchangeRateItem } from "../store/types";
import { liquidFunds } from "./liquidFunds";

const rate = (from_currency: string, to_currency: string, value: number) =>
  ({ id: 0, from_currency, to_currency, rate: value, updated_at: "" }) as ExchangeRateItem;
const RATES = [rate("USD", "INR", 80), rate("EUR", "INR", 0), rate("INR", "EUR", 0.01), rate("GBP", "INR", -5)];

describe("exchange rate, as the back end looks it up", () => {
  it.each([
    ["INR", "inr", 1], // equal codes, case ignored, no lookup
    ["usd", "inr", 80], // the direct pair
    ["INR", "USD", 1 / 80], // the inverse of the reverse pair
    ["EUR", "INR", 100], // a zero direct rate falls back to the reverse pair
    ["GBP", "INR", 1], // nothing usable: 1
    ["USD", "EUR", 1], // never through a third currency
    [" USD", "USD", 1], // no trimming: not the same code, and no such pair
  ])("%s → %s is %s", (from, to, expected) => {
    expect(exchangeRateBetween(RATES, from, to)).toBeCloseTo(expected, 12);
  });

  it("adds bank and cash balances after converting them to the base currency", () => {
    const accounts = [
      { type: "bank", currency: "USD", current_balance: 10, is_archived: 0 },
      { type: "cash", currency: "INR", current_balance: 200, is_archived: 0 },
      { type: "other", currency: "INR", current_balance: 999, is_archived: 0 },
    ] as Account[];
    expect(liquidFunds(accounts, "INR", RATES)).toBe(1000);
    expect(liquidFunds(accounts, "INR", [])).toBe(210); // one currency in effect: the plain sum
  });
});
