import { STORAGE_KEYS, fireFormatChanged, readPreference, storedBaseCurrency, writeLocalStorage } from "./storage";

export type NumberFormat = "indian" | "international";

export const NUMBER_FORMAT_LOCALES: Record<NumberFormat, string> = {
  indian: "en-IN", // 10,00,000 (lakhs and crores)
  international: "en-US", // 1,000,000
};

/** "indian" for INR (and for no code at all), "international" for every other currency. */
export function numberFormatForCurrency(code?: string | null): NumberFormat {
  const normalised = (code ?? "").trim().toUpperCase();
  return normalised === "" || normalised === "INR" ? "indian" : "international";
}

const countFormatters = new Map<NumberFormat, Intl.NumberFormat>();

/** A count (of transactions, rows, goals) grouped as amounts are: 1,00,000 or 100,000. */
export function formatCount(count: number): string {
  const format = getNumberFormat();
  let formatter = countFormatters.get(format);
  if (!formatter) {
    formatter = new Intl.NumberFormat(NUMBER_FORMAT_LOCALES[format], { maximumFractionDigits: 0 });
    countFormatters.set(format, formatter);
  }
  return formatter.format(count);
}

export function getNumberFormat(): NumberFormat {
  const stored = readPreference(STORAGE_KEYS.numberFormat);
  if (stored === "indian" || stored === "international") return stored;
  return numberFormatForCurrency(storedBaseCurrency());
}

export function setNumberFormat(format: NumberFormat): void {
  writeLocalStorage(STORAGE_KEYS.numberFormat, format);
  fireFormatChanged();
}

export function applyCurrencyNumberFormat(code: string | null | undefined): void {
  setNumberFormat(numberFormatForCurrency(code));
}

const figureFormatters = new Map<string, Intl.NumberFormat>();

/**
 * A figure that is no amount (months, a rate, a share) with exactly `decimals` decimals, grouped as
 * amounts are: 11,103.9 or 1,11,103.9.
 */
export function formatNumber(value: number, decimals = 0): string {
  const format = getNumberFormat();
  const key = `${format}|${decimals}`;
  let formatter = figureFormatters.get(key);
  if (!formatter) {
    formatter = new Intl.NumberFormat(NUMBER_FORMAT_LOCALES[format], {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
    });
    figureFormatters.set(key, formatter);
  }
  // A figure that rounds to zero is written without a sign ("-0.0%" says nothing).
  const text = formatter.format(value);
  return /^-0(\.0+)?$/.test(text) ? text.slice(1) : text;
}

/** A percentage written as figures are, "12,345.6%"; `signed` leads a positive one with "+". */
export function formatPercent(value: number, decimals = 1, { signed = false }: { signed?: boolean } = {}): string {
  const text = formatNumber(value, decimals);
  return `${signed && value > 0 && !/^0(\.0+)?$/.test(text) ? "+" : ""}${text}%`;
}
