// CSV export for every page that exports a table. Besides the store, this is the one place that
// calls a back-end command directly: the file is written by the back end, not by the store.
import { errorMessage, hasBridge, invoke } from "../../store/invoke";

export type CsvCell = string | number | null | undefined;

// Texts a spreadsheet would run as a formula; plain numbers such as "-45" are left alone.
const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_DECIMAL = /^-?\d+(\.\d+)?$/;

/** One cell as CSV: numbers bare, everything else quoted with inner quotes doubled. */
export function escapeCsvCell(cell: CsvCell): string {
  if (typeof cell === "number") return Number.isFinite(cell) ? String(cell) : "";
  let text = cell ?? "";
  if (FORMULA_START.test(text) && !PLAIN_DECIMAL.test(text)) text = `'${text}`;
  return `"${text.replace(/"/g, '""')}"`;
}

/** A text cell as it was before escapeCsvCell guarded it, for reading an export back. */
export function removeFormulaGuard(text: string): string {
  const guarded = text.startsWith("'") ? text.slice(1) : "";
  return FORMULA_START.test(guarded) && !PLAIN_DECIMAL.test(guarded) ? guarded : text;
}

/** Cells joined by commas, rows by a line feed, no line break after the last row. */
export function buildCsvText(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map(escapeCsvCell).join(",")).join("\n");
}

/**
 * Saves the text: through the back end into the Downloads folder inside the desktop application
 * (resolving with the path it chose), or as a browser download elsewhere (resolving with null).
 */
export async function writeExportFile(fileName: string, text: string): Promise<string | null> {
  if (hasBridge()) return invoke("save_export_file", { fileName, contents: text });

  const url = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8;" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
  return null;
}

/** Builds, saves and tells the user where the file went (or why it did not). */
export async function exportCsv(fileName: string, rows: readonly (readonly CsvCell[])[]): Promise<void> {
  try {
    const path = await writeExportFile(fileName, buildCsvText(rows));
    if (path !== null) window.alert(`Exported to:\n${path}`);
  } catch (err) {
    window.alert(`Export failed: ${errorMessage(err)}`);
  }
}
