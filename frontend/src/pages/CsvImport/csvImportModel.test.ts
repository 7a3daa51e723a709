import { describe, expect, it } from "vitest";
import {
  EMPTY_MAPPING,
  NOT_MAPPED,
  guessMapping,
  invalidRowMessages,
  previewRow,
  previewRows,
  readType,
  rowsToSend,
  toDataRowMessages,
  type ColumnMapping,
  type RowContext,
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

function preview(text: string, dateSetting: "YYYY-MM-DD" | "DD/MM/YYYY" | "MM/DD/YYYY" = "YYYY-MM-DD") {
  const read = readCsv(text);
  if (!read.ok) throw new Error(read.error);
  const mapping: ColumnMapping = { ...EMPTY_MAPPING, ...guessMapping(read.headers) };
  return previewRows(read.rows, mapping, "expense", "2024-03-31", dateSetting);
}
const statementPreview = () => preview(STATEMENT);

describe("preview and the rows sent", () => {
  it("sends the valid rows with today for an empty date and 'other' for no payment column", () => {
    const rowsShown = statementPreview();
    expect(rowsShown.map((row) => [row.number, row.valid])).toEqual([[1, true], [2, false], [3, true], [4, true]]);
    expect(rowsShown[1]).toMatchObject({ amount: 0, errorReason: "Invalid amount 'n/a' (must be > 0)" });

    const { rows, numbers } = rowsToSend(rowsShown);
    expect(numbers).toEqual([1, 3, 4]);
    expect(rows[0]).toEqual({
      date: "2024-03-01", amount: 4.5, txn_type: "expense", category_name: null, note: "Coffee, large", payment_type: "other",
    });
    expect(rows[1]).toMatchObject({ date: "2024-03-31", amount: 1500, txn_type: "income" });
  });

  const context: RowContext = { fallbackType: "expense", today: "t", dayMonthOrder: null, decimalSeparator: "." };
  it("gives a row an empty reason when no amount column is chosen", () => {
    const row = previewRow(["2024-01-01", "5"], 1, { ...EMPTY_MAPPING, date: 0, amount: NOT_MAPPED }, context);
    expect(row).toMatchObject({ valid: false, errorReason: "Invalid amount '' (must be > 0)" });
  });

  it("refuses a row whose date is not a date, naming every reason, and shows the cell as it stands", () => {
    const row = previewRow(["Pending", "abc"], 1, { ...EMPTY_MAPPING, date: 0, amount: 1 }, context);
    expect(row).toMatchObject({ valid: false, date: "Pending", errorReason: "Invalid amount 'abc' (must be > 0); Invalid date 'Pending'" });
  });
});

describe("reading a row the way the whole file writes it", () => {
  const read = (text: string, setting?: Parameters<typeof preview>[1]) =>
    preview(text, setting).map((row) => (row.valid ? [row.date, row.amount] : row.errorReason));

  it.each([
    // The 13th in the second place shows month-first dates; "1,234" is grouped, as the points show.
    ["a US statement", "Date,Amount\n03/04/2024,\"1,234\"\n03/15/2024,12.50", "DD/MM/YYYY", [["2024-03-04", 1234], ["2024-03-15", 12.5]]],
    // The 13th in the first place shows day-first dates; "1.234" is grouped, as the decimal commas show.
    ["a European statement", 'Date,Amount\n03.04.2024,"1.234"\n13.04.2024,"20,00"', "MM/DD/YYYY", [["2024-04-03", 1234], ["2024-04-13", 20]]],
    ["an ambiguous file under DD/MM/YYYY", "Date,Amount\n03/04/2024,5", "DD/MM/YYYY", [["2024-04-03", 5]]],
    ["an ambiguous file under MM/DD/YYYY", "Date,Amount\n03/04/2024,5", "MM/DD/YYYY", [["2024-03-04", 5]]],
    ["an ambiguous file under YYYY-MM-DD", "Date,Amount\n03/04/2024,5\n05/05/2024,6", "YYYY-MM-DD", [
      "Ambiguous date '03/04/2024' (day or month first? Choose DD/MM/YYYY or MM/DD/YYYY as the Date Format in Settings)",
      ["2024-05-05", 6],
    ]],
    // A file whose dates contradict each other: the setting decides and the row that cannot be read so is refused.
    ["a file with both orders", "Date,Amount\n13/01/2024,5\n01/13/2024,6", "DD/MM/YYYY", [["2024-01-13", 5], "Invalid date '01/13/2024'"]],
  ] as const)("%s", (_name, text, setting, expected) => {
    expect(read(text, setting)).toEqual(expected);
  });
});

describe("numbering failures by the line of the file", () => {
  it("numbers the page's own refusals and the back end's by data row, 1 for the first line under the header", () => {
    const rowsShown = statementPreview();
    const { numbers } = rowsToSend(rowsShown);
    const backEnd = ["Row 2: Database insert failed: FOREIGN KEY constraint failed", "Row 3: Ledger insertion failed: disk I/O error"];
    expect([...invalidRowMessages(rowsShown), ...toDataRowMessages(backEnd, numbers)]).toEqual([
      "Row 2: Invalid amount 'n/a' (must be > 0)",
      "Row 3: Database insert failed: FOREIGN KEY constraint failed",
      "Row 4: Ledger insertion failed: disk I/O error",
    ]);
  });

  it.each([
    ["a number outside the batch", "Row 9: Amount must be greater than 0 (got 0)"],
    ["row zero", "Row 0: Invalid transaction type 'x' (must be 'income' or 'expense')"],
    ["a message without the prefix", "Something else about Row 1: here"],
  ])("leaves %s as it came", (_name, message) => {
    expect(toDataRowMessages([message], [3, 4])).toEqual([message]);
  });
});
