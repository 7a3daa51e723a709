// From parsed CSV records to the rows the import sends: the column guess, the reading of amounts and
// types, the preview, and the failure messages, all numbered by the line of the user's file.
import type { CategoryKind, CsvParsedRow } from "../../store/types";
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

/**
 * The amount in a cell such as "₹1,250.50" or "(45.00)": everything but digits, "." and "-" is
 * dropped and the rest read as a number from its start. NaN when no finite number can be read
 * (an infinite one could not be sent).
 */
export function readAmount(cell: string): number {
  const value = Number.parseFloat(cell.replace(/[^0-9.-]/g, ""));
  return Number.isFinite(value) ? value : Number.NaN;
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
  /** The file line the row comes from: how every message and the preview number it. */
  line: number;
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
  index === NOT_MAPPED ? "" : (record.cells[index] ?? "");

const orNull = (text: string): string | null => (text === "" ? null : text);

export function invalidAmountReason(cell: string): string {
  return `Invalid amount '${cell}' (must be > 0)`;
}

export function previewRow(record: CsvRecord, mapping: ColumnMapping, fallbackType: CategoryKind, today: string): PreviewRow {
  const amountCell = cellAt(record, mapping.amount);
  const amount = readAmount(amountCell);
  const valid = amount > 0;
  const typeCell = cellAt(record, mapping.type);
  return {
    line: record.line,
    date: cellAt(record, mapping.date) || today,
    amount: Number.isNaN(amount) ? 0 : amount,
    type: readType(typeCell, fallbackType),
    categoryName: orNull(cellAt(record, mapping.category)),
    note: orNull(cellAt(record, mapping.note)),
    paymentType: orNull(cellAt(record, mapping.payment)),
    valid,
    errorReason: valid ? "" : invalidAmountReason(amountCell),
  };
}

export interface RowsToSend {
  rows: CsvParsedRow[];
  /** The file line of each sent row, in the same order. */
  lines: number[];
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
    lines: valid.map((row) => row.line),
  };
}

/** The page's own message for each row it did not send. */
export function invalidRowMessages(preview: readonly PreviewRow[]): string[] {
  return preview.filter((row) => !row.valid).map((row) => `Row ${row.line}: ${row.errorReason}`);
}

const BACKEND_ROW = /^Row (\d+):/;

/**
 * The back end numbers the rows it was sent (1, 2, ...); the user knows the rows of the file. The
 * leading "Row k:" of each message is rewritten to the file line of the k-th sent row; a message
 * without that prefix, or with a number outside the batch, is left as it came.
 */
export function toFileLineMessages(messages: readonly string[], sentLines: readonly number[]): string[] {
  return messages.map((message) =>
    message.replace(BACKEND_ROW, (whole, digits: string) => {
      const line = sentLines[Number(digits) - 1];
      return line === undefined ? whole : `Row ${line}:`;
    }),
  );
}
