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
