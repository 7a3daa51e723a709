import { NUMBER_FORMAT_LOCALES, getNumberFormat, type NumberFormat } from "./numberFormat";
import { STORAGE_KEYS, readPreference, storedBaseCurrency } from "./storage";

export interface CurrencyOption {
  code: string;
  symbol: string;
  name: string;
}

/** The currencies offered by the base-currency chooser and the quick-setup wizard. */
export const CURRENCIES: readonly CurrencyOption[] = [
  { code: "USD", symbol: "$", name: "US Dollar (USD)" },
  { code: "EUR", symbol: "€", name: "Euro (EUR)" },
  { code: "GBP", symbol: "£", name: "British Pound (GBP)" },
  { code: "INR", symbol: "₹", name: "Indian Rupee (INR)" },
  { code: "CAD", symbol: "CA$", name: "Canadian Dollar (CAD)" },
  { code: "AUD", symbol: "A$", name: "Australian Dollar (AUD)" },
  { code: "JPY", symbol: "¥", name: "Japanese Yen (JPY)" },
  { code: "CHF", symbol: "CHF", name: "Swiss Franc (CHF)" },
  { code: "CNY", symbol: "CN¥", name: "Chinese Yuan (CNY)" },
  { code: "SGD", symbol: "S$", name: "Singapore Dollar (SGD)" },
  { code: "NZD", symbol: "NZ$", name: "New Zealand Dollar (NZD)" },
  { code: "AED", symbol: "AED", name: "UAE Dirham (AED)" },
  { code: "BRL", symbol: "R$", name: "Brazilian Real (BRL)" },
  { code: "ZAR", symbol: "R", name: "South African Rand (ZAR)" },
];

/** Currencies whose amounts are shown without decimals. */
export const ZERO_DECIMAL_CURRENCIES: readonly string[] = [
  "JPY", "KRW", "VND", "CLP", "PYG", "UGX", "RWF", "BIF", "KMF", "DJF", "GNF",
];

/** Shown instead of every amount while privacy mode is on. */
export const PRIVACY_MASK = "••••••";

export interface FormatCurrencyOptions {
  /** Show the amount even in privacy mode (figures the user is typing in, such as a calculator's). */
  unmasked?: boolean;
}

/** The full form with the currency's decimals, or the short one of a chart's axis: "₹80L", "$1.25M". */
type AmountForm = "full" | "short";

// Building a number formatter is costly and long lists format thousands of amounts.
const formatters = new Map<string, Intl.NumberFormat>();

function formatterFor(locale: string, form: AmountForm, decimals: number, currency?: string): Intl.NumberFormat {
  const key = `${locale}|${form}|${decimals}|${currency ?? ""}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    const digits: Intl.NumberFormatOptions =
      form === "full"
        ? { minimumFractionDigits: decimals, maximumFractionDigits: decimals }
        : { minimumFractionDigits: 0, maximumSignificantDigits: 3 };
    formatter = new Intl.NumberFormat(locale, { ...(currency ? { style: "currency", currency } : {}), ...digits });
    formatters.set(key, formatter);
  }
  return formatter;
}

// The words for a size, largest first. They are the program's own: the platforms' short forms differ
// (the web view's writes a thousand rupees as "₹1T").
const SHORT_UNITS: Record<NumberFormat, ReadonlyArray<readonly [size: number, unit: string]>> = {
  indian: [[1e7, "Cr"], [1e5, "L"], [1e3, "K"]],
  international: [[1e12, "T"], [1e9, "B"], [1e6, "M"], [1e3, "K"]],
};

/** The amount in units of its size, three digits at most, the unit after the last digit ("-₹25L"). */
function shortText(formatter: Intl.NumberFormat, value: number, numberFormat: NumberFormat): string {
  // Rounded first, so that 999,999 is a million rather than 1,000 thousand.
  const rounded = Number(value.toPrecision(3));
  const [size, unit] = SHORT_UNITS[numberFormat].find(([size]) => Math.abs(rounded) >= size) ?? [1, ""];
  const parts = formatter.formatToParts(rounded / size);
  let lastDigit = -1;
  parts.forEach((part, index) => {
    if (part.type === "integer" || part.type === "fraction") lastDigit = index;
  });
  return parts.map((part, index) => (index === lastDigit ? part.value + unit : part.value)).join("");
}

function toAmount(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isNaN(n) ? 0 : n;
}

function formatAmount(amount: unknown, currency: string | null | undefined, form: AmountForm, unmasked: boolean): string {
  if (!unmasked && readPreference(STORAGE_KEYS.privacyMode) === "true") return PRIVACY_MASK;

  const value = toAmount(amount);
  const given = (currency ?? "").trim();
  const code = (given || storedBaseCurrency()).toUpperCase();
  const numberFormat = getNumberFormat();
  const locale = NUMBER_FORMAT_LOCALES[numberFormat];
  const decimals = ZERO_DECIMAL_CURRENCIES.includes(code) ? 0 : 2;
  const write = (formatter: Intl.NumberFormat) =>
    form === "full" ? formatter.format(value) : shortText(formatter, value, numberFormat);

  try {
    return write(formatterFor(locale, form, decimals, code));
  } catch {
    // The platform rejects codes it cannot use as a currency (not three letters, for one).
    return `${code} ${write(formatterFor(locale, form, decimals))}`;
  }
}

/**
 * Formats an amount in its currency with the chosen digit grouping. Without a code the base
 * currency's copy in local storage is used (INR when there is none).
 */
export function formatCurrency(
  amount: unknown,
  currency?: string | null,
  options: FormatCurrencyOptions = {},
): string {
  return formatAmount(amount, currency, "full", options.unmasked === true);
}

/**
 * An amount in a few characters, for the ticks of a chart's axis: the currency's sign and at most three
 * digits with the grouping's word for the size (₹80L, ₹1.2Cr, $8M, $950). Masked as every amount is.
 */
export function formatCurrencyShort(amount: unknown, currency?: string | null): string {
  return formatAmount(amount, currency, "short", false);
}
