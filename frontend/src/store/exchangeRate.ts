// The page-side twin of the back end's conversion lookup, for figures the pages add up themselves
// from the store's collections. Same rule, same table: equal codes (ASCII case ignored) are 1; else
// the stored rate of the pair when above zero; else the inverse of the reverse pair when above zero;
// else 1. It never converts through a third currency.
import { round2Figure } from "../format/money";
import type { ExchangeRateItem } from "./types";

const asciiUpper = (code: string) => code.replace(/[a-z]/g, (c) => c.toUpperCase());

function sameCode(a: string, b: string): boolean {
  return a.length === b.length && asciiUpper(a) === asciiUpper(b);
}

function storedRate(rates: readonly ExchangeRateItem[], from: string, to: string): number | null {
  const found = rates.find((item) => item.from_currency === from && item.to_currency === to);
  const rate = found ? Number(found.rate) : NaN;
  return rate > 0 ? rate : null;
}

/** The factor that turns an amount in `from` into `to`. */
export function exchangeRateBetween(rates: readonly ExchangeRateItem[], from: string, to: string): number {
  if (sameCode(from, to)) return 1;
  const fromCode = from.toUpperCase();
  const toCode = to.toUpperCase();
  const direct = storedRate(rates, fromCode, toCode);
  if (direct !== null) return direct;
  const reverse = storedRate(rates, toCode, fromCode);
  return reverse !== null ? 1 / reverse : 1;
}

/** An amount in `from` expressed in `to`. */
export function convertAmount(
  amount: number,
  from: string | null | undefined,
  to: string,
  rates: readonly ExchangeRateItem[],
): number {
  // A record without a currency is taken to be in the target currency already.
  if (!from) return amount;
  return amount * exchangeRateBetween(rates, from, to);
}

/**
 * A stored balance (or holding value) in the base currency, rounded once to cents as the back end rounds
 * each converted balance before adding it to a total. Every figure a page adds up from converted
 * balances takes them from here, so that it agrees with the back end's totals shown beside it.
 */
export function convertBalance(
  amount: number,
  from: string | null | undefined,
  to: string,
  rates: readonly ExchangeRateItem[],
): number {
  return round2Figure(convertAmount(amount, from, to, rates));
}
