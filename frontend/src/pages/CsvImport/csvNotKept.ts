// What a file says that an import into one account cannot record: its transfers, which of several
// accounts a row was in, amounts in another currency than the target account's, and a pending status
// (imported rows are confirmed). The page says so in one sentence before the user imports.
import type { CsvRecord } from "./csvParse";
import type { PreviewRow } from "./csvImportModel";

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

/** The index of the header named `name` (in any letter case), or -1. */
const columnNamed = (headers: readonly string[], name: string) =>
  headers.findIndex((header) => header.trim().toLowerCase() === name);

/** The distinct non-empty cells of a column among the rows that will be sent, in first-seen order. */
function distinctCells(records: readonly CsvRecord[], preview: readonly PreviewRow[], column: number): string[] {
  if (column < 0) return [];
  const seen = new Map<string, string>();
  preview.forEach((row, index) => {
    const cell = records[index]?.[column] ?? "";
    if (row.valid && cell !== "" && !seen.has(cell.toLowerCase())) seen.set(cell.toLowerCase(), cell);
  });
  return [...seen.values()];
}

/**
 * The sentence, or null when the import keeps everything the file holds. `preview` is the preview of
 * `records`, row for row; `currency` is the target account's.
 */
export function notKeptNotice(
  headers: readonly string[],
  records: readonly CsvRecord[],
  preview: readonly PreviewRow[],
  currency: string,
): string | null {
  const parts: string[] = [];

  const transfers = preview.filter((row) => row.type === "transfer").length;
  if (transfers > 0) parts.push(`${plural(transfers, "transfer")} (left out)`);

  const accounts = distinctCells(records, preview, columnNamed(headers, "account"));
  if (accounts.length > 1) parts.push(`which of ${accounts.length} accounts each row was in`);

  const currencies = distinctCells(records, preview, columnNamed(headers, "currency")).filter(
    (code) => code.toUpperCase() !== currency.toUpperCase(),
  );
  if (currencies.length > 0) {
    const named = currencies.length > 3 ? `${currencies.slice(0, 3).join(", ")} and ${currencies.length - 3} more` : currencies.join(", ");
    parts.push(`amounts in ${named} (read as ${currency})`);
  }

  const statusColumn = columnNamed(headers, "status");
  const pending = statusColumn < 0 ? 0 : preview.filter((row, index) => row.valid && records[index]?.[statusColumn]?.toLowerCase() === "pending").length;
  if (pending > 0) parts.push(`the Pending status of ${plural(pending, "row")} (recorded as confirmed)`);

  return parts.length === 0 ? null : `This import cannot keep ${parts.join(", ")}.`;
}
