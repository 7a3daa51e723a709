import clsx from "clsx";
import { formatCurrency } from "../../format";
import { useWindowedRows } from "../shared/useWindowedRows";
import { WindowedTableBody } from "../shared/WindowedTableBody";
import type { PreviewRow } from "./csvImportModel";
import { shownText } from "./shownText";

// Rows have one fixed height (long texts are cut short, with the text as the tooltip), so a statement
// of many thousand lines only ever renders the rows in sight.
const ROW_HEIGHT = 40;

interface CsvPreviewTableProps {
  rows: readonly PreviewRow[];
  currency: string;
  hasFallbackCategory: boolean;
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
      <td className={clsx(CELL, "text-zinc-300")} title={shownText(row.date)}>
        {shownText(row.date)}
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
export function CsvPreviewTable({ rows, currency, hasFallbackCategory }: CsvPreviewTableProps) {
  const { containerRef, onScroll, range, padTop, padBottom } = useWindowedRows<HTMLDivElement>(rows.length, ROW_HEIGHT);
  const visible = rows.slice(range.start, range.end);
  return (
    <div className="rounded-2xl border border-zinc-800 bg-zinc-900" data-testid="csv-preview">
      <h2 className="border-b border-zinc-800 px-5 py-3 text-sm font-bold text-white">Import Preview ({rows.length} total rows)</h2>
      <div ref={containerRef} onScroll={onScroll} className="custom-scrollbar max-h-[28rem] overflow-auto">
        <table className="w-full min-w-[48rem] table-fixed text-sm" aria-rowcount={rows.length}>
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
            {visible.map((row) => (
              <PreviewTableRow key={row.number} row={row} currency={currency} hasFallbackCategory={hasFallbackCategory} />
            ))}
          </WindowedTableBody>
        </table>
      </div>
    </div>
  );
}
