import { describe, expect, it } from "vitest";
import {
  EMPTY_MAPPING,
  NOT_MAPPED,
  guessMapping,
  invalidRowMessages,
  isOwnExport,
  previewRow,
  previewRows,
  readType,
  rowsToSend,
  TRANSFER_LEFT_OUT,
  toDataRowMessages,
  type ColumnMapping,
  type RowContext,
} from "./csvImportModel";
import { buildCsvText } from "../Transactions/exportFile";
import { TRANSACTION_EXPORT_HEADER, transactionExportRows } from "../Transactions/transactionExport";
import { makeTransaction } from "../../test/records";
import { readCsv } from "./csvParse";

describe("guessing the columns from the header line", () => {
  it.each([
    ["the page's own example", "Date,Amount,Type,Category,Note", { date: 0, amount: 1, type: 2, category: 3, note: 4 }],
    ["a bank statement with Dr/Cr and a mode", "Value Date,Narration,Dr/Cr,Amount,Mode", { date: 0, note: 1, type: 2, amount: 3, payment: 4 }],
    ["a money-manager export", "Date/Time,Transaction Type,Total,Group,Memo,Payment Method", { date: 0, type: 1, amount: 2, category: 3, note: 4, payment: 5 }],
    ["a payment date is a date; the later date header wins", "Payment Date,Posting Date,Description,Price", { date: 1, note: 2, amount: 3 }],
    ["headers that match nothing", "Ref No,Balance", {}],
    // A header that is a field's own name wins over one that only contains it, wherever either stands.
    ["the program's own export", "ID,Date,Type,Account,Category,Amount,Currency,Base Amount,Base Currency,Payment Type,Note,Status",
      { date: 1, type: 2, category: 4, amount: 5, payment: 9, note: 10 }],
    ["own names before and after the headers containing them", "Base Amount,Amount,Date,Value Date,Type,Transaction Type",
      { amount: 1, date: 2, type: 4 }],
    ["a payment type with no type column is the payment, not the type", "Date,Amount,Payment Type", { date: 0, amount: 1, payment: 2 }],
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
  return previewRows(read.rows, mapping, "expense", "2024-03-31", dateSetting, isOwnExport(read.headers));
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

  const context: RowContext = { fallbackType: "expense", today: "t", dayMonthOrder: null, decimalSeparator: ".", ownExport: false };
  it("gives a row an empty reason when no amount column is chosen", () => {
    const row = previewRow(["2024-01-01", "5"], 1, { ...EMPTY_MAPPING, date: 0, amount: NOT_MAPPED }, context);
    expect(row).toMatchObject({ valid: false, errorReason: "Invalid amount '' (must be > 0)" });
  });

  it.each(["0", "0.00", "-5"])("refuses the amount %j: an amount is more than zero", (cell) => {
    const row = previewRow(["2024-01-01", cell], 1, { ...EMPTY_MAPPING, date: 0, amount: 1 }, context);
    expect(row).toMatchObject({ valid: false, errorReason: `Invalid amount '${cell}' (must be > 0)` });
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
    // ISO dates show no separator: the amounts alone say the file writes decimal commas.
    ["decimal commas beside ISO dates", 'Date,Amount\n2024-04-03,"20,50"\n2024-04-04,1.234', "YYYY-MM-DD", [["2024-04-03", 20.5], ["2024-04-04", 1234]]],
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

describe("reading the program's own export back", () => {
  // Written by the Transactions page's own export: texts quoted, numbers bare, formulas guarded.
  const EXPORT = buildCsvText(
    transactionExportRows(
      [
        makeTransaction(7, { type: "income", amount: 5000, category_name: "Salary", payment_type: "bank", note: "=May pay" }),
        makeTransaction(8, { amount: 12.5, category_name: "Food", payment_type: "credit_card", note: "- cash back, \"Pro\"" }),
        makeTransaction(9, { type: "transfer", amount: 300, payment_type: "other", note: "Savings" }),
        makeTransaction(10, { amount: 900, category_name: "Rent", note: "-45", is_confirmed: 0 }),
        // The user's own apostrophe before a plain number: the export never guards such a text.
        makeTransaction(11, { amount: 20, category_name: "Rent", note: "'-45" }),
      ],
      "INR",
    ),
  );

  it("keeps every type and amount, leaves the transfer out and removes the export's formula guard", () => {
    const rows = preview(EXPORT);
    expect(rows.map((row) => [row.type, row.amount, row.valid, row.note, row.paymentType, row.categoryName])).toEqual([
      ["income", 5000, true, "=May pay", "bank", "Salary"],
      ["expense", 12.5, true, '- cash back, "Pro"', "credit_card", "Food"],
      ["transfer", 300, false, "Savings", "other", null],
      ["expense", 900, true, "-45", null, "Rent"],
      ["expense", 20, true, "'-45", null, "Rent"],
    ]);
    expect(invalidRowMessages(rows)).toEqual([`Row 3: ${TRANSFER_LEFT_OUT}`]);
  });

  it("reads a transfer and an apostrophe in any other file as the file says", () => {
    const rows = preview("Date,Amount,Type,Note\n2024-05-03,300,Transfer,'=x");
    expect(rows.map((row) => [row.type, row.valid, row.note])).toEqual([["expense", true, "'=x"]]);
  });

  it("knows the export by its header, in any order and letter case, and nothing short of it", () => {
    expect(isOwnExport([...TRANSACTION_EXPORT_HEADER].reverse().map((name) => name.toUpperCase()))).toBe(true);
    expect(isOwnExport(TRANSACTION_EXPORT_HEADER.filter((name) => name !== "Status"))).toBe(false);
  });
});
