import type { ReactNode } from "react";

export const FIGURE = "rounded-2xl border border-zinc-800 bg-zinc-900 p-5";

type Props = {
  title: string;
  aside: ReactNode;
  columns: readonly string[];
  rowTestId: string;
  rows: readonly { year: number; cells: readonly ReactNode[]; lastCellClassName?: string }[];
};

// A calculator's year-by-year table: the year first, then its figures right-aligned.
export function YearTable({ title, aside, columns, rowTestId, rows }: Props) {
  return (
    <div className={FIGURE}>
      <div className="mb-3 flex items-center justify-between">
        <h3 className="font-bold text-white">{title}</h3>
        {aside}
      </div>
      {/* The scroll bar runs in the card's padding, clear of the right-hand figures. */}
      <div className="custom-scrollbar -mr-5 max-h-80 overflow-y-auto pr-6">
        <table className="w-full text-sm">
          <thead className="text-left text-xs text-zinc-500">
            <tr>
              <th className="py-2">Year</th>
              {columns.map((column) => (
                <th key={column} className="py-2 text-right">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="whitespace-nowrap">
            {rows.map((row) => (
              <tr key={row.year} data-testid={rowTestId} className="border-t border-zinc-800 text-zinc-200">
                <td className="py-2">Year {row.year}</td>
                {row.cells.map((cell, i) => (
                  <td key={i} className={i === row.cells.length - 1 && row.lastCellClassName ? `py-2 text-right ${row.lastCellClassName}` : "py-2 text-right"}>
                    {cell}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
