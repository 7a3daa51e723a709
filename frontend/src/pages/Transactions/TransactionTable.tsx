import { memo, useMemo, type CSSProperties } from "react";
import clsx from "clsx";
import { ArrowLeftRight, CheckCircle2, Clock, Copy, Pencil, Trash2 } from "lucide-react";
import { formatCurrency, formatDate } from "../../format";
import type { Transaction } from "../../store/types";
import { useWindowedRows } from "../shared/useWindowedRows";
import { WindowedTableBody } from "../shared/WindowedTableBody";

// Every row has this height, so the rows in sight follow from the scroll position alone.
export const TRANSACTION_ROW_HEIGHT = 72;

const COLUMNS = ["Status & Date", "Account", "Category / Transfer", "Note & Tags", "Amount", "Actions"] as const;

/**
 * The amount column's width: room for the longest amount in the list, counted in digit widths with one
 * more for the sign (separators are narrower than a digit, which leaves a little to spare), so that no
 * amount is ever cut.
 */
function amountColumnWidth(rows: readonly Transaction[], baseCurrency: string): string {
  const largest = new Map<string, number>();
  const note = (currency: string, amount: number) => largest.set(currency, Math.max(largest.get(currency) ?? 0, Math.abs(amount)));
  for (const txn of rows) {
    note(txn.account_currency, txn.amount);
    if (txn.account_currency !== baseCurrency) note(baseCurrency, txn.base_amount);
  }
  let longest = 0;
  for (const [currency, amount] of largest) longest = Math.max(longest, formatCurrency(amount, currency).length);
  return `calc(${longest + 1}ch + 2 * var(--cell-x))`;
}

// Cells are tighter in a narrow list. The list is its own container, so this follows its width.
const CELL = "px-(--cell-x) align-middle";

interface RowActions {
  onClone: (txn: Transaction) => void;
  onEdit: (txn: Transaction) => void;
  onDelete: (txn: Transaction) => void;
}

interface TransactionTableProps extends RowActions {
  rows: readonly Transaction[];
  baseCurrency: string;
  /** Changes whenever the amount or date format changes, so that memoised rows are drawn again. */
  formatKey: string;
}

function CategoryCell({ txn }: { txn: Transaction }) {
  if (txn.type === "transfer") {
    return (
      <span className="flex items-center gap-1.5 truncate text-sm font-semibold text-blue-400">
        <ArrowLeftRight size={14} className="shrink-0" />
        <span className="truncate" title={`To ${txn.transfer_to_account_name ?? "Account"}`}>To {txn.transfer_to_account_name ?? "Account"}</span>
      </span>
    );
  }
  if (!txn.category_name) {
    return (
      <span className="block truncate text-sm text-zinc-500" title="Uncategorized">
        Uncategorized
      </span>
    );
  }
  const color = txn.category_color;
  return (
    <span
      title={txn.category_name}
      className={clsx("inline-block max-w-full truncate rounded-full border px-2.5 py-0.5 text-xs font-semibold", color && "category-chip")}
      style={
        color
          ? ({ backgroundColor: `${color}20`, borderColor: `${color}40`, color, "--chip-colour": color } as CSSProperties)
          : { backgroundColor: "#27272a", borderColor: "#3f3f46", color: "#e4e4e7" }
      }
    >
      {txn.category_name}
    </span>
  );
}

function AmountCell({ txn, baseCurrency }: { txn: Transaction; baseCurrency: string }) {
  const sign = txn.type === "income" ? "+" : txn.type === "transfer" ? "⇄ " : "-";
  const tone = txn.type === "income" ? "text-emerald-400" : txn.type === "transfer" ? "text-blue-400" : "text-red-400";
  return (
    <div className="whitespace-nowrap text-right">
      <div className={`text-sm font-bold ${tone}`} data-testid="transaction-amount">
        {sign}
        {formatCurrency(txn.amount, txn.account_currency)}
      </div>
      {txn.account_currency !== baseCurrency && (
        <div className="text-xs text-zinc-500">≈ {formatCurrency(txn.base_amount, baseCurrency)}</div>
      )}
    </div>
  );
}

const ICON_BUTTON = "rounded-md p-1 text-zinc-400 hover:bg-zinc-800 @4xl:p-1.5";

interface RowProps extends RowActions {
  txn: Transaction;
  baseCurrency: string;
  formatKey: string;
}

const TransactionRow = memo(function TransactionRow({ txn, baseCurrency, onClone, onEdit, onDelete }: RowProps) {
  const confirmed = txn.is_confirmed === 1;
  return (
    <tr
      data-testid="transaction-row"
      data-transaction-id={txn.id}
      style={{ height: TRANSACTION_ROW_HEIGHT }}
      className="border-b border-zinc-800/70 hover:bg-zinc-800/30"
    >
      <td className={CELL}>
        <div className="flex items-center gap-2 overflow-hidden">
          {confirmed ? (
            <span title="Confirmed">
              <CheckCircle2 size={16} className="shrink-0 text-emerald-500" />
            </span>
          ) : (
            <span title="Pending / Uncleared">
              <Clock size={16} className="shrink-0 text-amber-500" />
            </span>
          )}
          <div className="min-w-0">
            <div className="whitespace-nowrap text-sm font-semibold text-zinc-100">{formatDate(txn.txn_date)}</div>
            {txn.payment_type && (
              <div className="truncate text-[11px] font-bold text-zinc-500" title={txn.payment_type.toUpperCase()}>
                {txn.payment_type.toUpperCase()}
              </div>
            )}
          </div>
        </div>
      </td>
      <td className={CELL}>
        <div className="truncate text-sm font-semibold text-zinc-100" title={txn.account_name}>
          {txn.account_name}
        </div>
        <div className="truncate text-xs text-zinc-500">{txn.account_currency}</div>
      </td>
      <td className={CELL}>
        <CategoryCell txn={txn} />
      </td>
      <td className={CELL}>
        {txn.note && (
          <div className="truncate text-sm text-zinc-200" title={txn.note}>
            {txn.note}
          </div>
        )}
        {txn.tags.length > 0 && (
          <div className="mt-1 flex gap-1 overflow-hidden">
            {txn.tags.map((tag) => (
              <span key={tag} className="shrink-0 rounded-full bg-purple-500/15 px-2 py-0.5 text-[11px] font-semibold text-purple-300">
                #{tag}
              </span>
            ))}
          </div>
        )}
      </td>
      <td className={CELL}>
        <AmountCell txn={txn} baseCurrency={baseCurrency} />
      </td>
      <td className={CELL}>
        <div className="flex justify-end gap-0.5 @4xl:gap-1">
          <button
            type="button"
            title="Clone Transaction (pre-fill new)"
            aria-label="Clone Transaction (pre-fill new)"
            data-testid="transaction-clone"
            onClick={() => onClone(txn)}
            className={`${ICON_BUTTON} hover:text-purple-400`}
          >
            <Copy size={15} />
          </button>
          <button
            type="button"
            title="Edit Transaction"
            aria-label="Edit Transaction"
            data-testid="transaction-edit"
            onClick={() => onEdit(txn)}
            className={`${ICON_BUTTON} hover:text-blue-400`}
          >
            <Pencil size={15} />
          </button>
          <button
            type="button"
            title="Delete Transaction"
            aria-label="Delete Transaction"
            data-testid="transaction-delete"
            onClick={() => onDelete(txn)}
            className={`${ICON_BUTTON} hover:text-red-400`}
          >
            <Trash2 size={15} />
          </button>
        </div>
      </td>
    </tr>
  );
});

/** The listed transactions; only the rows in sight are drawn, however long the list. */
export function TransactionTable({ rows, baseCurrency, formatKey, onClone, onEdit, onDelete }: TransactionTableProps) {
  const { containerRef, onScroll, range, padTop, padBottom } = useWindowedRows<HTMLDivElement>(rows.length, TRANSACTION_ROW_HEIGHT);
  const visible = rows.slice(range.start, range.end);
  const amountWidth = useMemo(() => amountColumnWidth(rows, baseCurrency), [rows, baseCurrency, formatKey]);

  return (
    <div
      ref={containerRef}
      onScroll={onScroll}
      data-testid="transactions-table"
      // As tall as the window less the page's margins: scrolled to, the list fills the window, however
      // much of the page stands above it.
      className="@container custom-scrollbar max-h-[calc(100vh-4rem)] min-h-[16rem] overflow-y-auto rounded-2xl border border-zinc-800 bg-zinc-900"
    >
      <table className="w-full table-fixed border-collapse [--cell-x:0.625rem] @4xl:[--cell-x:1rem]" aria-rowcount={rows.length}>
        {/* The date, the amount and the actions get the room they need; the three names share the rest. */}
        <colgroup>
          <col className="w-[7.75rem] @4xl:w-[9rem]" />
          <col />
          <col />
          <col />
          <col className="text-sm font-bold" style={{ width: amountWidth }} />
          <col className="w-[6rem] @4xl:w-[7.75rem]" />
        </colgroup>
        <thead className="sticky top-0 z-10 bg-zinc-950">
          <tr className="border-b border-zinc-800 text-left text-xs font-bold uppercase tracking-wide text-zinc-400">
            {COLUMNS.map((column) => (
              <th key={column} className={`px-(--cell-x) py-3 ${column === "Amount" || column === "Actions" ? "text-right" : ""}`}>
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <WindowedTableBody padTop={padTop} padBottom={padBottom} colSpan={COLUMNS.length}>
          {visible.map((txn) => (
            <TransactionRow
              key={txn.id}
              txn={txn}
              baseCurrency={baseCurrency}
              formatKey={formatKey}
              onClone={onClone}
              onEdit={onEdit}
              onDelete={onDelete}
            />
          ))}
        </WindowedTableBody>
      </table>
    </div>
  );
}
