// From parsed CSV records to the rows the import sends: the column guess, the reading of dates,
// amounts and types, the preview, and the failure messages, all numbered by data row (1 for the first
// line under the header).
import type { DateFormat } from "../../format";
import type { CategoryKind, CsvParsedRow } from "../../store/types";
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

// Tried in this order for each header; the first rule that matches takes the header.
const HEADER_RULES: ReadonlyArray<readonly [MappedField, readonly string[]]> = [
  ["date", ["date", "time"]],
  ["amount", ["amount", "price", "total"]],
  ["type", ["type", "kind", "dr/cr"]],
  ["category", ["cat", "group"]],
  ["note", ["note", "desc", "narration", "memo"]],
  ["payment", ["pay", "mode", "method"]],
];

/**
 * The columns the headers suggest. A later header for the same field wins; fields no header
 * suggests are absent, so merging the guess over the current choice keeps those choices.
 */
export function guessMapping(headers: readonly string[]): Partial<ColumnMapping> {
  const guess: Partial<ColumnMapping> = {};
  headers.forEach((header, index) => {
    const text = header.toLowerCase();
    const rule = HEADER_RULES.find(([, words]) => words.some((word) => text.includes(word)));
    if (rule) guess[rule[0]] = index;
  });
  return guess;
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

export interface PreviewRow {
  /** 1 for the first data row: how the preview and every message number it. */
  number: number;
  date: string;
  amount: number;
  type: CategoryKind;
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
}

export function previewRow(record: CsvRecord, number: number, mapping: ColumnMapping, context: RowContext): PreviewRow {
  const amountCell = cellAt(record, mapping.amount);
  const amount = readAmount(amountCell, context.decimalSeparator);
  const amountOk = amount > 0;
  const dateCell = cellAt(record, mapping.date);
  const date = dateCell === "" ? { ok: true as const, date: context.today } : readDate(dateCell, context.dayMonthOrder);
  const reasons = [amountOk ? null : invalidAmountReason(amountCell), date.ok ? null : date.reason];
  return {
    number,
    date: date.ok ? date.date : dateCell,
    amount: Number.isNaN(amount) ? 0 : amount,
    type: readType(cellAt(record, mapping.type), context.fallbackType),
    categoryName: orNull(cellAt(record, mapping.category)),
    note: orNull(cellAt(record, mapping.note)),
    paymentType: orNull(cellAt(record, mapping.payment)),
    valid: amountOk && date.ok,
    errorReason: reasons.filter((reason) => reason !== null).join("; "),
  };
}

/**
 * The preview of every data row. Whether the file writes the day or the month first, and whether its
 * amounts use a decimal comma, is read from all its rows, so one row is read the same way as the next.
 */
export function previewRows(
  records: readonly CsvRecord[],
  mapping: ColumnMapping,
  fallbackType: CategoryKind,
  today: string,
  dateSetting: DateFormat,
): PreviewRow[] {
  const context: RowContext = {
    fallbackType,
    today,
    dayMonthOrder: dayMonthOrder(records.map((record) => cellAt(record, mapping.date)), dateSetting),
    decimalSeparator: decimalSeparatorOf(records.map((record) => cellAt(record, mapping.amount))),
  };
  return records.map((record, index) => previewRow(record, index + 1, mapping, context));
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
