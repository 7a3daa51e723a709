// From parsed CSV records to the rows the import sends: the column guess, the reading of dates,
// amounts and types, the preview, and the failure messages, all numbered by data row (1 for the first
// line under the header).
import type { DateFormat } from "../../format";
import type { CategoryKind, CsvParsedRow, TransactionType } from "../../store/types";
import { removeFormulaGuard } from "../Transactions/exportFile";
import { TRANSACTION_EXPORT_HEADER } from "../Transactions/transactionExport";
import { decimalSeparatorOf, readAmount, type DecimalSeparator } from "./csvAmounts";
import { dayMonthOrder, readDate, type DayMonthOrder } from "./csvDates";
import type { CsvRecord } from "./csvParse";

export const MAPPED_FIELDS = ["date", "amount", "type", "category", "note", "payment"] as const;
export type MappedField = (typeof MAPPED_FIELDS)[number];

/** The header index chosen for each field; NOT_MAPPED when none is. */
export type ColumnMapping = Record<MappedField, number>;
export const NOT_MAPPED = -1;

export const EMPTY_MAPPING: ColumnMapping = {
  date: NOT_MAPPED, amount: NOT_MAPPED, type: NOT_MAPPED, category: NOT_MAPPED, note: NOT_MAPPED, payment: NOT_MAPPED,
};

// A header that is a field's own name is that field, whichever other headers also contain the word:
// the program's own export has both "Amount" and "Base Amount", both "Type" and "Payment Type".
const OWN_NAMES: Readonly<Record<MappedField, readonly string[]>> = {
  date: ["date"],
  amount: ["amount"],
  type: ["type"],
  category: ["category"],
  note: ["note"],
  payment: ["payment type", "payment method", "payment"],
};

// For the other headers, tried in this order; the first rule that matches takes the header.
const HEADER_RULES: ReadonlyArray<readonly [MappedField, readonly string[]]> = [
  ["date", ["date", "time"]],
  ["amount", ["amount", "price", "total"]],
  ["type", ["type", "kind", "dr/cr"]],
  ["category", ["cat", "group"]],
  ["note", ["note", "desc", "narration", "memo"]],
  ["payment", ["pay", "mode", "method"]],
];

/**
 * The columns the headers suggest. A header equal to a field's own name takes the field over any header
 * that only contains a word of it; among headers of the same standing, a later one wins. Fields no header
 * suggests are absent, so merging the guess over the current choice keeps those choices.
 */
export function guessMapping(headers: readonly string[]): Partial<ColumnMapping> {
  const named: Partial<ColumnMapping> = {};
  const own: Partial<ColumnMapping> = {};
  headers.forEach((header, index) => {
    const text = header.trim().toLowerCase();
    const ownField = MAPPED_FIELDS.find((field) => OWN_NAMES[field].includes(text));
    if (ownField) {
      own[ownField] = index;
      return;
    }
    const rule = HEADER_RULES.find(([, words]) => words.some((word) => text.includes(word)));
    if (rule) named[rule[0]] = index;
  });
  return { ...named, ...own };
}

const INCOME_WORDS = ["inc", "cr", "deposit", "credit"];
const EXPENSE_WORDS = ["exp", "dr", "debit", "withdraw"];

/** The type a type cell names ("CR", "Withdrawal", ...); the fallback for an empty or unknown cell. */
export function readType(cell: string, fallback: CategoryKind): CategoryKind {
  const text = cell.toLowerCase();
  if (text === "") return fallback;
  if (INCOME_WORDS.some((word) => text.includes(word))) return "income";
  if (EXPENSE_WORDS.some((word) => text.includes(word))) return "expense";
  return fallback;
}

/**
 * A file the Transactions page exported: its header holds every column of that export. Its texts may
 * carry the export's guard against spreadsheet formulas, and its transfers name one of their two accounts.
 */
export function isOwnExport(headers: readonly string[]): boolean {
  const names = new Set(headers.map((header) => header.trim().toLowerCase()));
  return TRANSACTION_EXPORT_HEADER.every((name) => names.has(name.toLowerCase()));
}

export const TRANSFER_LEFT_OUT = "Transfer left out (the import records income and expenses in one account)";

export interface PreviewRow {
  /** 1 for the first data row: how the preview and every message number it. */
  number: number;
  date: string;
  amount: number;
  /** "transfer" only for a transfer row of the program's own export, which is never sent. */
  type: TransactionType;
  categoryName: string | null;
  note: string | null;
  paymentType: string | null;
  valid: boolean;
  errorReason: string;
}

const cellAt = (record: CsvRecord, index: number): string =>
  index === NOT_MAPPED ? "" : (record[index] ?? "");

const orNull = (text: string): string | null => (text === "" ? null : text);

export function invalidAmountReason(cell: string): string {
  return `Invalid amount '${cell}' (must be > 0)`;
}

/** What a row is read with: the import's fallbacks and what the whole file says about its dates and amounts. */
export interface RowContext {
  fallbackType: CategoryKind;
  /** The date of rows without one, "YYYY-MM-DD". */
  today: string;
  dayMonthOrder: DayMonthOrder;
  decimalSeparator: DecimalSeparator;
  /** The file is the program's own export (isOwnExport). */
  ownExport: boolean;
}

export function previewRow(record: CsvRecord, number: number, mapping: ColumnMapping, context: RowContext): PreviewRow {
  const textOf = (field: MappedField) => {
    const cell = cellAt(record, mapping[field]);
    return orNull(context.ownExport ? removeFormulaGuard(cell) : cell);
  };
  const amountCell = cellAt(record, mapping.amount);
  const amount = readAmount(amountCell, context.decimalSeparator);
  const amountOk = amount > 0;
  const dateCell = cellAt(record, mapping.date);
  const date = dateCell === "" ? { ok: true as const, date: context.today } : readDate(dateCell, context.dayMonthOrder);
  const typeCell = cellAt(record, mapping.type);
  const transfer = context.ownExport && typeCell.toLowerCase() === "transfer";
  const reasons = [
    transfer ? TRANSFER_LEFT_OUT : null,
    amountOk ? null : invalidAmountReason(amountCell),
    date.ok ? null : date.reason,
  ];
  return {
    number,
    date: date.ok ? date.date : dateCell,
    amount: Number.isNaN(amount) ? 0 : amount,
    type: transfer ? "transfer" : readType(typeCell, context.fallbackType),
    categoryName: textOf("category"),
    note: textOf("note"),
    paymentType: textOf("payment"),
    valid: !transfer && amountOk && date.ok,
    errorReason: reasons.filter((reason) => reason !== null).join("; "),
  };
}

const PREVIEW_PROGRESS_EVERY = 50_000;

/**
 * The preview of every data row. Whether the file writes the day or the month first, and whether its
 * amounts use a decimal comma, is read from all its rows, so one row is read the same way as the next.
 * `onProgress` is told every so many rows how many are done.
 */
export function previewRows(
  records: readonly CsvRecord[],
  mapping: ColumnMapping,
  fallbackType: CategoryKind,
  today: string,
  dateSetting: DateFormat,
  ownExport: boolean,
  onProgress?: (done: number) => void,
): PreviewRow[] {
  const context: RowContext = {
    fallbackType,
    today,
    ownExport,
    dayMonthOrder: dayMonthOrder(records.map((record) => cellAt(record, mapping.date)), dateSetting),
    decimalSeparator: decimalSeparatorOf(records.map((record) => cellAt(record, mapping.amount))),
  };
  const rows: PreviewRow[] = new Array<PreviewRow>(records.length);
  for (let index = 0; index < records.length; index++) {
    rows[index] = previewRow(records[index], index + 1, mapping, context);
    if (onProgress && (index + 1) % PREVIEW_PROGRESS_EVERY === 0) onProgress(index + 1);
  }
  return rows;
}

export interface RowsToSend {
  rows: CsvParsedRow[];
  /** The data-row number of each sent row, in the same order. */
  numbers: number[];
}

export function rowsToSend(preview: readonly PreviewRow[]): RowsToSend {
  const valid = preview.filter((row) => row.valid);
  return {
    rows: valid.map((row) => ({
      date: row.date,
      amount: row.amount,
      txn_type: row.type,
      category_name: row.categoryName,
      note: row.note,
      payment_type: row.paymentType ?? "other",
    })),
    numbers: valid.map((row) => row.number),
  };
}

/** The page's own message for each row it did not send. */
export function invalidRowMessages(preview: readonly PreviewRow[]): string[] {
  return preview.filter((row) => !row.valid).map((row) => `Row ${row.number}: ${row.errorReason}`);
}

const BACKEND_ROW = /^Row (\d+):/;

/**
 * The back end numbers the rows it was sent (1, 2, ...), which are only the valid ones; the preview
 * numbers every data row. The leading "Row k:" of each message is rewritten to the preview's number of
 * the k-th sent row; a message without that prefix, or with a number outside the batch, is left as it came.
 */
export function toDataRowMessages(messages: readonly string[], sentNumbers: readonly number[]): string[] {
  return messages.map((message) =>
    message.replace(BACKEND_ROW, (whole, digits: string) => {
      const number = sentNumbers[Number(digits) - 1];
      return number === undefined ? whole : `Row ${number}:`;
    }),
  );
}
