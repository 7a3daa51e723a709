import { useEffect, useState } from "react";
import clsx from "clsx";
import { formatCurrency, formatDate } from "../../format";
import { useWindowedRows } from "../shared/useWindowedRows";
import { WindowedTableBody } from "../shared/WindowedTableBody";
import type { PreviewRow } from "./csvImportModel";
import { shownText } from "./shownText";

// Rows have one fixed height (long texts are cut short, with the text as the tooltip), so a statement
// of many thousand lines only ever renders the rows in sight, and only those are asked of the file's
// reader; rows still on their way are blank lines of the same height.
const ROW_HEIGHT = 40;
/** Rows asked for beyond those in sight, so that a short scroll needs no new request. */
const FETCH_MARGIN = 100;

interface CsvPreviewTableProps {
  rowCount: number;
  /** The preview rows [start, end). */
  loadRows: (start: number, end: number) => Promise<PreviewRow[]>;
  /** Changes whenever the preview was made again, so the rows shown are asked for again. */
  version: number;
  currency: string;
  hasFallbackCategory: boolean;
}

interface LoadedRows {
  version: number;
  start: number;
  rows: PreviewRow[];
}

const HEAD = "px-3 py-2 text-left text-xs font-bold uppercase tracking-wide text-zinc-500";
const CELL = "truncate px-3";
const TYPE_COLOUR: Record<PreviewRow["type"], string> = {
  income: "text-emerald-400",
  expense: "text-red-400",
  transfer: "text-zinc-400",
};

interface PreviewTableRowProps {
  row: PreviewRow;
  currency: string;
  hasFallbackCategory: boolean;
}

function PreviewTableRow({ row, currency, hasFallbackCategory }: PreviewTableRowProps) {
  const note = shownText(row.valid ? (row.note ?? "—") : row.errorReason);
  const category = row.categoryName === null ? null : shownText(row.categoryName);
  // A date the row will be stored with is shown as every date is; a cell that is no date, as it stands.
  const date = row.valid ? formatDate(row.date) : shownText(row.date);
  return (
    <tr
      style={{ height: ROW_HEIGHT }}
      data-testid="csv-preview-row"
      data-row={row.number}
      data-valid={row.valid}
      className={clsx("border-t border-zinc-800", !row.valid && "bg-red-500/10")}
    >
      <td className={clsx(CELL, "text-zinc-500")}>{row.number}</td>
      <td className={CELL}>
        {row.valid ? (
          <span className="rounded bg-emerald-500/15 px-2 py-0.5 text-xs font-bold text-emerald-400">Valid</span>
        ) : (
          <span title={shownText(row.errorReason)} className="rounded bg-red-500/15 px-2 py-0.5 text-xs font-bold text-red-400">
            Error
          </span>
        )}
      </td>
      <td className={clsx(CELL, "text-zinc-300")} title={date}>
        {date}
      </td>
      <td className={clsx(CELL, "font-semibold", TYPE_COLOUR[row.type])}>{row.type}</td>
      <td className={clsx(CELL, "font-semibold text-white")}>{formatCurrency(row.amount, currency)}</td>
      <td className={clsx(CELL, "text-zinc-300")} title={category ?? undefined}>
        {category ?? (hasFallbackCategory ? "Default Category" : "—")}
      </td>
      <td className={clsx(CELL, row.valid ? "text-zinc-400" : "text-red-400")} title={note}>
        {note}
      </td>
    </tr>
  );
}

/** Every data row as it would be imported; rows that will not be sent are tinted red. */
export function CsvPreviewTable({ rowCount, loadRows, version, currency, hasFallbackCategory }: CsvPreviewTableProps) {
  const { containerRef, onScroll, range, padTop, padBottom } = useWindowedRows<HTMLDivElement>(rowCount, ROW_HEIGHT);
  const [loaded, setLoaded] = useState<LoadedRows | null>(null);
  const covered =
    loaded !== null && loaded.version === version && loaded.start <= range.start && loaded.start + loaded.rows.length >= range.end;
  useEffect(() => {
    if (covered || range.end <= range.start) return;
    let current = true;
    const start = Math.max(0, range.start - FETCH_MARGIN);
    loadRows(start, Math.min(rowCount, range.end + FETCH_MARGIN)).then(
      (rows) => current && setLoaded({ version, start, rows }),
      (err: unknown) => console.error("Failed to read the preview rows:", err),
    );
    return () => {
      current = false;
    };
  }, [covered, range.start, range.end, loadRows, version, rowCount]);
  const usable = loaded !== null && loaded.version === version ? loaded : null;
  const slots = Array.from({ length: range.end - range.start }, (_, i) => range.start + i);
  return (
    <div className="rounded-2xl border border-zinc-800 bg-zinc-900" data-testid="csv-preview">
      <h2 className="border-b border-zinc-800 px-5 py-3 text-sm font-bold text-white">Import Preview ({rowCount} total rows)</h2>
      <div ref={containerRef} onScroll={onScroll} className="custom-scrollbar max-h-[28rem] overflow-auto">
        <table className="w-full min-w-[48rem] table-fixed text-sm" aria-rowcount={rowCount}>
          <colgroup>
            <col className="w-[6%]" />
            <col className="w-[9%]" />
            <col className="w-[14%]" />
            <col className="w-[10%]" />
            <col className="w-[15%]" />
            <col className="w-[16%]" />
            <col className="w-[30%]" />
          </colgroup>
          <thead className="sticky top-0 bg-zinc-900">
            <tr>
              {["#", "Status", "Date", "Type", "Amount", "Category", "Note"].map((title) => (
                <th key={title} className={HEAD}>
                  {title}
                </th>
              ))}
            </tr>
          </thead>
          <WindowedTableBody padTop={padTop} padBottom={padBottom} colSpan={7}>
            {slots.map((index) => {
              const row = usable?.rows[index - usable.start];
              return row ? (
                <PreviewTableRow key={index} row={row} currency={currency} hasFallbackCategory={hasFallbackCategory} />
              ) : (
                <tr key={index} style={{ height: ROW_HEIGHT }} data-testid="csv-preview-pending" className="border-t border-zinc-800">
                  <td colSpan={7} />
                </tr>
              );
            })}
          </WindowedTableBody>
        </table>
      </div>
    </div>
  );
}
