import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  FORMAT_CHANGED_EVENT,
  PRIVACY_MASK,
  STORAGE_KEYS,
  applyCurrencyNumberFormat,
  dateProblem,
  datesProblem,
  dateFieldHint,
  formatCount,
  formatCurrency,
  formatCurrencyShort,
  formatDate,
  formatDateTime,
  formatNumber,
  formatPercent,
  getNumberFormat,
  parseLocalDate,
  readLocalStorage,
  readTypedNumber,
  unreadableNumberMessage,
  setDateFormat,
  todayIso,
  writeLocalStorage,
} from ".";

// Intl puts a no-break space between a code and the number in some locales; compare on plain blanks.
const plain = (text: string) => text.replace(/\u00a0/g, " ");

function storeFormat(numberFormat?: string, baseCurrency?: string) {
  if (numberFormat) localStorage.setItem(STORAGE_KEYS.numberFormat, numberFormat);
  if (baseCurrency) localStorage.setItem(STORAGE_KEYS.baseCurrency, baseCurrency);
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("formatCurrency", () => {
  it.each([
    // amount, code, stored number format, stored base currency, expected
    [1234567.891, "INR", "indian", undefined, "₹12,34,567.89"],
    [1234567.891, "USD", "international", undefined, "$1,234,567.89"],
    [1234567.891, "INR", "international", undefined, "₹1,234,567.89"],
    [1234.5, "JPY", "international", undefined, "¥1,235"],
    [1234.5, "KRW", "international", undefined, "₩1,235"],
    [1234.5, " jpy ", "international", undefined, "¥1,235"],
    [1234.5, undefined, "international", "JPY", "¥1,235"], // the base currency's own decimals
    [1234.5, " usd ", "international", undefined, "$1,234.50"],
    [1234, undefined, undefined, undefined, "₹1,234.00"],
    [1234, "", undefined, "USD", "$1,234.00"],
    [1234, undefined, undefined, "  ", "₹1,234.00"], // a blank stored copy names no currency
    ["not a number", "USD", "international", undefined, "$0.00"],
    [undefined, "USD", "international", undefined, "$0.00"],
    ["99.5", "EUR", "international", undefined, "€99.50"],
    [1234.5, "XY", "international", undefined, "XY 1,234.50"],
    [1234567, "LAKH", "indian", undefined, "LAKH 12,34,567.00"],
  ])("formats %s %s (%s, base %s) as %s", (amount, code, numberFormat, base, expected) => {
    storeFormat(numberFormat, base);
    expect(plain(formatCurrency(amount, code))).toBe(expected);
  });

  it("masks every amount in privacy mode unless asked to show it", () => {
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    for (const [amount, code] of [[0, "USD"], [-5.5, "JPY"], ["x", undefined], [1e9, "XY"]] as const) {
      expect(formatCurrency(amount, code)).toBe(PRIVACY_MASK);
    }
    expect(formatCurrency(12.5, "USD", { unmasked: true })).toBe("$12.50");
    localStorage.setItem(STORAGE_KEYS.privacyMode, "false");
    expect(formatCurrency(12.5, "USD")).not.toBe(PRIVACY_MASK);
  });

  it("follows a number-format change made after earlier calls", () => {
    storeFormat("indian");
    expect(formatCurrency(1000000, "USD")).toBe("$10,00,000.00");
    applyCurrencyNumberFormat("usd");
    expect(formatCurrency(1000000, "USD")).toBe("$1,000,000.00");
    applyCurrencyNumberFormat(" inr ");
    expect(formatCurrency(1000000, "USD")).toBe("$10,00,000.00");
  });
});

describe("the short form of chart axes and the form of counts", () => {
  it.each([
    // amount, code, number format, short form
    [8000000, "INR", "indian", "₹80L"],
    [12345678, "INR", "indian", "₹1.23Cr"],
    [8000000, "USD", "international", "$8M"],
    [2450.75, "USD", "international", "$2.45K"],
    [950, "EUR", "international", "€950"],
    [-2500000, "USD", "international", "-$2.5M"],
    [0, "INR", "indian", "₹0"],
    [1500, "INR", "indian", "₹1.5K"],
    [250000, "INR", "indian", "₹2.5L"],
    [999999, "USD", "international", "$1M"],
    [1500000000, "USD", "international", "$1.5B"],
    [2000000000000, "USD", "international", "$2T"],
    [999, "USD", "international", "$999"],
    [1000, "USD", "international", "$1K"],
    [99400, "INR", "indian", "₹99.4K"],
    [100000, "INR", "indian", "₹1L"],
    [10000000, "INR", "indian", "₹1Cr"],
    [2000000000000, "INR", "indian", "₹2,00,000Cr"],
    [1500, "XY", "international", "XY 1.5K"],
  ])("writes %s %s (%s) as %s", (amount, code, numberFormat, expected) => {
    storeFormat(numberFormat);
    expect(plain(formatCurrencyShort(amount, code))).toBe(expected);
  });

  it("masks the short form in privacy mode", () => {
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    expect(formatCurrencyShort(8000000, "INR")).toBe(PRIVACY_MASK);
  });

  it.each([
    ["indian", 100000, "1,00,000"],
    ["international", 100000, "100,000"],
    ["indian", 7, "7"],
  ])("groups a count in the %s format: %d as %s", (numberFormat, count, expected) => {
    storeFormat(numberFormat);
    expect(formatCount(count)).toBe(expected);
  });

  it.each([
    // number format, figure, decimals, signed, as a number, as a percentage
    ["international", 11103.94, 1, false, "11,103.9", "11,103.9%"],
    ["indian", 11233.369, 2, true, "11,233.37", "+11,233.37%"],
    ["indian", 1234567.5, 1, false, "12,34,567.5", "12,34,567.5%"],
    ["international", -0.04, 1, true, "0.0", "0.0%"],
    ["international", 0.04, 1, true, "0.0", "0.0%"],
    ["international", -3.1, 2, true, "-3.10", "-3.10%"],
  ] as const)("writes a figure in the %s format: %d to %d decimals", (numberFormat, figure, decimals, signed, number, percent) => {
    storeFormat(numberFormat);
    expect(formatNumber(figure, decimals)).toBe(number);
    expect(formatPercent(figure, decimals, { signed })).toBe(percent);
  });
});

describe("number format", () => {
  it.each([
    [undefined, undefined, "indian"],
    [undefined, "USD", "international"],
    [undefined, "INR", "indian"],
    ["international", "INR", "international"],
    ["indian", "USD", "indian"],
    ["bogus", "EUR", "international"],
  ])("stored %s with base %s gives %s", (stored, base, expected) => {
    storeFormat(stored, base);
    expect(getNumberFormat()).toBe(expected);
  });

  it("announces a change of format on the window", () => {
    const listener = vi.fn();
    window.addEventListener(FORMAT_CHANGED_EVENT, listener);
    applyCurrencyNumberFormat("INR");
    setDateFormat("DD/MM/YYYY");
    window.removeEventListener(FORMAT_CHANGED_EVENT, listener);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("indian");
  });
});

describe("formatDate", () => {
  it.each([
    ["2024-03-05", "DD/MM/YYYY", "05/03/2024"],
    ["2024-03-05 14:20:00", "DD/MM/YYYY", "05/03/2024"],
    ["2024-03-05T14:20:00", "DD/MM/YYYY", "05/03/2024"],
    ["2024-03-05", "MM/DD/YYYY", "03/05/2024"],
    ["2024-03-05T14:20:00", "MM/DD/YYYY", "03/05/2024"],
    ["2024-03-05 14:20:00", undefined, "2024-03-05"],
    ["2024-3-5", undefined, "2024-03-05"],
    [" 2024-12-31 ", "DD/MM/YYYY", "31/12/2024"],
    ["2024-03-05", "DD.MM.YYYY", "2024-03-05"],
    ["no date at all", "DD/MM/YYYY", "no date at all"],
    ["", "DD/MM/YYYY", ""],
    [null, "DD/MM/YYYY", ""],
    [new Date(2024, 2, 5, 23, 30), "DD/MM/YYYY", "05/03/2024"],
  ])("formats %s in %s as %s", (input, format, expected) => {
    if (format) localStorage.setItem(STORAGE_KEYS.dateFormat, format);
    expect(formatDate(input)).toBe(expected);
  });
});

describe("formatDateTime", () => {
  it.each([
    [new Date(2024, 2, 5, 0, 5), "05/03/2024, 12:05 AM"],
    [new Date(2024, 2, 5, 12, 30), "05/03/2024, 12:30 PM"],
    [new Date(2024, 2, 5, 13, 7), "05/03/2024, 01:07 PM"],
    ["2024-03-05 14:07:00", "05/03/2024, 02:07 PM"],
    ["no date at all", "no date at all"],
    ["", ""],
  ])("formats %s as %s", (input, expected) => {
    localStorage.setItem(STORAGE_KEYS.dateFormat, "DD/MM/YYYY");
    expect(formatDateTime(input)).toBe(expected);
  });
});

describe("plain dates", () => {
  it("takes today and parses stored dates in local time", () => {
    expect(todayIso(new Date(2024, 2, 5, 23, 59))).toBe("2024-03-05");
    expect(todayIso(new Date(2024, 11, 31, 0, 0))).toBe("2024-12-31");
    expect(parseLocalDate("2024-03-05")).toEqual(new Date(2024, 2, 5));
    expect(parseLocalDate("2024-03-05 14:20:00")).toEqual(new Date(2024, 2, 5));
    expect(Number.isNaN(parseLocalDate("0000-00-00").getTime())).toBe(true);
  });
});

describe("local-storage accessors", () => {
  it("fall back and warn once when the storage refuses access, and never throw", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readLocalStorage(STORAGE_KEYS.dateFormat, "fallback")).toBe("fallback");
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0][0]).toBe("[Tavrine] localStorage read denied for key: tavrine_date_format");
    expect(() => writeLocalStorage(STORAGE_KEYS.dateFormat, "x")).not.toThrow();
    expect(warn.mock.calls[1][0]).toBe("[Tavrine] localStorage write denied for key: tavrine_date_format");
    // The formatters go on with their defaults.
    expect(formatDate("2024-03-05")).toBe("2024-03-05");
    expect(formatCurrency(1, "USD")).toBe("$1.00");
  });

  it("return the stored text or the fallback", () => {
    writeLocalStorage(STORAGE_KEYS.autolockMinutes, "15");
    expect(readLocalStorage(STORAGE_KEYS.autolockMinutes)).toBe("15");
    expect(readLocalStorage(STORAGE_KEYS.blurOnUnfocus)).toBeNull();
    expect(readLocalStorage(STORAGE_KEYS.blurOnUnfocus, "false")).toBe("false");
  });
});

describe("typed numbers", () => {
  it.each([
    ["300000", 300000],
    ["3,00,000", 300000],
    ["300,000", 300000],
    ["12,34,56,789.00", 123456789],
    ["123,456,789.5", 123456789.5],
    [" -1,234.50 ", -1234.5],
    ["\u22121,234.50", -1234.5], // the minus sign the program's own figures may carry
    ["+7", 7],
    [".5", 0.5],
    ["12.", 12],
    ["1,000", 1000],
    ["99,999", 99999],
  ])("reads %j as %d", (text, value) => {
    expect(readTypedNumber(text)).toBe(value);
  });

  it("names the unreadable text, trimmed, and how to type a number", () => {
    expect(unreadableNumberMessage(" 3 00 000 ")).toBe(
      '"3 00 000" is not a number. Type digits, grouped like 3,00,000 or 300,000 if you wish.',
    );
  });

  it.each([
    "", " ", "-", ".", "3,0,0", "30,00", "1,2345", ",100", "100,", "1.2.3", "1,000.00.5", "abc", "1e5", "₹300", "3 00 000",
    "300,00,000,000",
    // A first group too long for either grouping
    "100,00,000", "1234,567", "-1234,567.5",
  ])(
    "refuses %j rather than read another number from it",
    (text) => {
      expect(readTypedNumber(text)).toBeNull();
    },
  );
});

describe("date fields", () => {
  it.each([
    ["", null],
    ["2025-02-28", null],
    ["1900-01-01", null],
    ["2199-12-31", null],
    ["0030-12-02", "Date must be between 1900 and 2199"],
    ["1899-12-31", "Date must be between 1900 and 2199"],
    ["2200-01-01", "Date must be between 1900 and 2199"],
    ["2025-02-30", "Date is not a valid date"],
    ["20255-01-01", "Date is not a valid date"],
    ["12/05/2026", "Date is not a valid date"],
  ])("judge %j: %s", (iso, problem) => {
    expect(dateProblem(iso)).toBe(problem);
  });

  it("name the first field at fault", () => {
    expect(datesProblem([["Purchase date", "2024-01-01"], ["Expiry date", "0030-01-01"], ["Due date", "1800-01-01"]])).toBe(
      "Expiry date must be between 1900 and 2199",
    );
    expect(datesProblem([["Purchase date", ""], ["Expiry date", "2030-01-01"]])).toBeNull();
  });
});

describe("the order a date field takes", () => {
  it.each([
    // the web view's language, the chosen format, what the field says beside it
    ["en-US", "YYYY-MM-DD", "Enter as month / day / year"],
    ["en-US", "DD/MM/YYYY", "Enter as month / day / year"],
    ["en-US", "MM/DD/YYYY", null],
    ["en-GB", "DD/MM/YYYY", null],
    ["en-GB", "MM/DD/YYYY", "Enter as day / month / year"],
    ["sv-SE", "YYYY-MM-DD", null],
  ] as const)("a control in %s with the format %s", (locale, format, hint) => {
    setDateFormat(format);
    expect(dateFieldHint(locale)).toBe(hint);
  });
});
