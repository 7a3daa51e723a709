import { describe, expect, it } from "vitest";
import { decimalSeparatorOf, readAmount, type DecimalSeparator } from "./csvAmounts";

describe("reading an amount cell", () => {
  it.each([
    // Grouping: thousands, lakhs, blanks and apostrophes.
    ["₹1,250.50", ".", 1250.5],
    ["$ 1,000", ".", 1000],
    ["1,234,567.89", ".", 1234567.89],
    ["12,34,567.00", ".", 1234567],
    ["1 234,56", ",", 1234.56],
    ["1\u202F234.5", ".", 1234.5],
    ["1'234.50", ".", 1234.5],
    // Decimal comma, shown by the cell itself whatever the file says.
    ["20,00", ".", 20],
    ["2.647,74", ".", 2647.74],
    ["1.234.567", ".", 1234567],
    ["0,5", ".", 0.5],
    // A cell that reads either way follows the file.
    ["1,234", ".", 1234],
    ["1,234", ",", 1.234],
    ["1.234", ",", 1234],
    ["1.234", ".", 1.234],
    // Currency symbols and codes, before or after, and signs.
    ["€ 12,50", ",", 12.5],
    ["12.50 EUR", ".", 12.5],
    ["GBP1,000.00", ".", 1000],
    ["-$20.00", ".", -20],
    ["$-20.00", ".", -20],
    ["\u221220", ".", -20],
    ["+15", ".", 15],
    ["-20", ".", -20],
    // Parentheses give the amount itself.
    ["(45.00)", ".", 45],
    ["($1,045.00)", ".", 1045],
  ] as const)("%j (file %s) reads as %d", (cell, file: DecimalSeparator, expected) => {
    expect(readAmount(cell, file)).toBe(expected);
  });

  it.each([
    "abc",
    "",
    "12.5 CR",
    "06 May 2020",
    "2024-01-15",
    "1,25,0.00",
    "1,234,56",
    "12.",
    "1.234,567.8",
    "$ 5 $",
    "--5",
    "(-5)",
    "5-",
    "EUR",
    "9".repeat(400),
  ])("%j is no amount", (cell) => {
    expect(readAmount(cell, ".")).toBeNaN();
    expect(readAmount(cell, ",")).toBeNaN();
  });
});

describe("the decimal separator of a file", () => {
  it.each([
    ["decimal commas", ["20,00", "1.234", "n/a"], ","],
    ["decimal points", ["20.00", "1,234"], "."],
    ["nothing shows it", ["1,234", "5", ""], "."],
    ["both appear", ["20,00", "20.00"], "."],
    // Three digits after the mark, but no group starts with a zero: "0,123" is a decimal comma.
    ["a leading zero before three digits", ["0,123", "1.234"], ","],
  ] as const)("%s", (_name, cells, expected) => {
    expect(decimalSeparatorOf(cells)).toBe(expected);
  });
});
