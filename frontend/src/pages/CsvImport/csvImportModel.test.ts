import { describe, expect, it } from "vitest";
import {
  EMPTY_MAPPING,
  NOT_MAPPED,
  guessMapping,
  invalidRowMessages,
  previewRow,
  readAmount,
  readType,
  rowsToSend,
  toFileLineMessages,
  type ColumnMapping,
} from "./csvImportModel";
import { readCsv } from "./csvParse";

describe("guessing the columns from the header line", () => {
  it.each([
    ["the page's own example", "Date,Amount,Type,Category,Note", { date: 0, amount: 1, type: 2, category: 3, note: 4 }],
    ["a bank statement with Dr/Cr and a mode", "Value Date,Narration,Dr/Cr,Amount,Mode", { date: 0, note: 1, type: 2, amount: 3, payment: 4 }],
    ["a money-manager export", "Date/Time,Transaction Type,Total,Group,Memo,Payment Method", { date: 0, type: 1, amount: 2, category: 3, note: 4, payment: 5 }],
    ["a payment date is a date; the later date header wins", "Payment Date,Posting Date,Description,Price", { date: 1, note: 2, amount: 3 }],
    ["headers that match nothing", "Ref No,Balance", {}],
  ])("%s", (_name, header, expected) => {
    const read = readCsv(`${header}\nx`);
    if (!read.ok) throw new Error(read.error);
    expect(guessMapping(read.headers)).toEqual(expected);
  });
});

describe("reading a cell", () => {
  it.each([
    ["₹1,250.50", 1250.5],
    ["$ 1,000", 1000],
    ["(45.00)", 45],
    ["12.5 CR", 12.5],
    ["-20", -20],
    ["abc", Number.NaN],
    ["", Number.NaN],
    ["9".repeat(400), Number.NaN],
  ])("amount %j reads as %d", (cell, expected) => {
    expect(readAmount(cell)).toBe(expected);
  });

  it.each([
    ["CR", "expense", "income"], ["Deposit", "expense", "income"], ["Income", "expense", "income"], ["credit", "expense", "income"],
    ["DR", "income", "expense"], ["Debit", "income", "expense"], ["Withdrawal", "income", "expense"], ["Expense", "income", "expense"],
    ["Transfer", "income", "income"], ["Transfer", "expense", "expense"], ["", "income", "income"],
  ] as const)("type %j with the fallback %s reads as %s", (cell, fallback, expected) => {
    expect(readType(cell, fallback)).toBe(expected);
  });
});

// A statement as banks write it: a byte-order mark, CRLF, a blank line and a row without an amount.
const STATEMENT = [
  "\uFEFFDate,Description,Amount,Dr/Cr",
  "2024-03-01,\"Coffee, large\",4.50,DR",
  "",
  "2024-03-02,Refund,n/a,CR",
  ",Salary,\"1,500.00\",CR",
  "2024-03-04,Rent,900,DR",
].join("\r\n");

function statementPreview() {
  const read = readCsv(STATEMENT);
  if (!read.ok) throw new Error(read.error);
  const mapping: ColumnMapping = { ...EMPTY_MAPPING, ...guessMapping(read.headers) };
  return read.rows.map((record) => previewRow(record, mapping, "expense", "2024-03-31"));
}

describe("preview and the rows sent", () => {
  it("sends the valid rows with today for an empty date and 'other' for no payment column", () => {
    const preview = statementPreview();
    expect(preview.map((row) => [row.line, row.valid])).toEqual([[2, true], [4, false], [5, true], [6, true]]);
    expect(preview[1]).toMatchObject({ amount: 0, errorReason: "Invalid amount 'n/a' (must be > 0)" });

    const { rows, lines } = rowsToSend(preview);
    expect(lines).toEqual([2, 5, 6]);
    expect(rows[0]).toEqual({
      date: "2024-03-01", amount: 4.5, txn_type: "expense", category_name: null, note: "Coffee, large", payment_type: "other",
    });
    expect(rows[1]).toMatchObject({ date: "2024-03-31", amount: 1500, txn_type: "income" });
  });

  it("gives a row an empty reason when no amount column is chosen", () => {
    const row = previewRow({ line: 2, cells: ["2024-01-01", "5"] }, { ...EMPTY_MAPPING, date: 0, amount: NOT_MAPPED }, "expense", "t");
    expect(row).toMatchObject({ valid: false, errorReason: "Invalid amount '' (must be > 0)" });
  });
});

describe("numbering failures by the line of the file", () => {
  it("numbers the page's own refusals and the back end's by file line", () => {
    const preview = statementPreview();
    const { lines } = rowsToSend(preview);
    const backEnd = ["Row 2: Database insert failed: FOREIGN KEY constraint failed", "Row 3: Ledger insertion failed: disk I/O error"];
    expect([...invalidRowMessages(preview), ...toFileLineMessages(backEnd, lines)]).toEqual([
      "Row 4: Invalid amount 'n/a' (must be > 0)",
      "Row 5: Database insert failed: FOREIGN KEY constraint failed",
      "Row 6: Ledger insertion failed: disk I/O error",
    ]);
  });

  it.each([
    ["a number outside the batch", "Row 9: Amount must be greater than 0 (got 0)"],
    ["row zero", "Row 0: Invalid transaction type 'x' (must be 'income' or 'expense')"],
    ["a message without the prefix", "Something else about Row 1: here"],
  ])("leaves %s as it came", (_name, message) => {
    expect(toFileLineMessages([message], [3, 4])).toEqual([message]);
  });
});
