import clsx from "clsx";
import { useMemo } from "react";
import { Clock, RefreshCw } from "lucide-react";
import { formatCurrency, formatStoredDate } from "../../format";
import type { Account, AccountLedgerEntry } from "../../store/types";
import { DialogHeader, ModalOverlay } from "../shared/DialogFrame";
import { useWindowedRows } from "../shared/useWindowedRows";
import { WindowedTableBody } from "../shared/WindowedTableBody";
import { useFormatRefresh } from "../shared/useFormatRefresh";

// Fixed, so that an account with years of movements draws only the rows in sight.
const LEDGER_ROW_HEIGHT = 44;
const COLUMNS = ["Date", "Type", "Amount", "Balance After"] as const;

interface LedgerDialogProps {
  account: Account;
  rows: readonly AccountLedgerEntry[];
  loading: boolean;
  onClose: () => void;
}

const capitaliseFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/**
 * Newest first by the movement's day, and within a day by entry (id): a date-only movement has no time
 * that could place it before or after a timed one of the same day.
 */
export function ledgerOrder(rows: readonly AccountLedgerEntry[]): AccountLedgerEntry[] {
  const day = (entry: AccountLedgerEntry) => entry.txn_date.trim().slice(0, 10);
  return [...rows].sort((a, b) => {
    const [dayA, dayB] = [day(a), day(b)];
    if (dayA !== dayB) return dayA < dayB ? 1 : -1;
    return b.id - a.id;
  });
}

function LedgerTable({ rows: received, currency }: { rows: readonly AccountLedgerEntry[]; currency: string }) {
  const rows = useMemo(() => ledgerOrder(received), [received]);
  const { containerRef, onScroll, range, padTop, padBottom } = useWindowedRows<HTMLDivElement>(rows.length, LEDGER_ROW_HEIGHT);
  return (
    <div
      ref={containerRef}
      onScroll={onScroll}
      data-testid="ledger-table"
      className="custom-scrollbar max-h-[60vh] overflow-y-auto rounded-xl border border-zinc-800"
    >
      <table className="w-full table-fixed border-collapse" aria-rowcount={rows.length}>
        <colgroup>
          <col className="w-[34%]" />
          <col className="w-[20%]" />
          <col className="w-[23%]" />
          <col className="w-[23%]" />
        </colgroup>
        <thead className="sticky top-0 z-10 bg-zinc-950">
          <tr className="border-b border-zinc-800 text-left text-xs font-bold uppercase tracking-wide text-zinc-400">
            {COLUMNS.map((column) => (
              <th key={column} className={clsx("px-4 py-2.5", column !== "Date" && column !== "Type" && "text-right")}>
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <WindowedTableBody padTop={padTop} padBottom={padBottom} colSpan={COLUMNS.length}>
          {rows.slice(range.start, range.end).map((entry) => {
            const positive = entry.amount >= 0;
            return (
              <tr
                key={entry.id}
                data-testid="ledger-row"
                data-ledger-id={entry.id}
                style={{ height: LEDGER_ROW_HEIGHT }}
                className="border-b border-zinc-800/70"
              >
                <td className="px-4 text-sm text-zinc-300">
                  <span className="flex items-center gap-1.5 truncate">
                    <Clock size={13} className="shrink-0 text-zinc-500" />
                    {formatStoredDate(entry.txn_date)}
                  </span>
                </td>
                <td className="truncate px-4 text-sm font-semibold text-zinc-200">{capitaliseFirst(entry.txn_type)}</td>
                <td className={clsx("truncate px-4 text-right text-sm font-bold", positive ? "text-emerald-400" : "text-red-400")}>
                  {positive ? "+" : ""}
                  {formatCurrency(entry.amount, currency)}
                </td>
                <td className="truncate px-4 text-right text-sm font-semibold text-zinc-100">
                  {formatCurrency(entry.balance_after, currency)}
                </td>
              </tr>
            );
          })}
        </WindowedTableBody>
      </table>
    </div>
  );
}

/** Every balance movement of one account, newest first (ledgerOrder). */
export function LedgerDialog({ account, rows, loading, onClose }: LedgerDialogProps) {
  useFormatRefresh();
  return (
    <ModalOverlay
      onEscape={onClose}
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="flex max-h-[92vh] w-full max-w-3xl flex-col rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl"
      aria-labelledby="ledger-title"
      data-testid="ledger-dialog"
    >
      <DialogHeader onClose={onClose}>
        <div>
          <h2 id="ledger-title" className="text-lg font-bold text-white">
            Audit Ledger — {account.name}
          </h2>
          <p className="text-xs text-zinc-400">Immutable record of every balance change for this account</p>
        </div>
      </DialogHeader>
      <div className="min-h-0 flex-1 px-6 py-5">
        {loading ? (
          <p className="flex items-center justify-center gap-2 py-10 text-sm text-zinc-400" data-testid="ledger-loading">
            <RefreshCw size={16} className="animate-spin" />
            Loading ledger rows...
          </p>
        ) : rows.length === 0 ? (
          <p className="py-10 text-center text-sm text-zinc-400" data-testid="ledger-empty">
            No ledger entries found for this account.
          </p>
        ) : (
          <LedgerTable rows={rows} currency={account.currency} />
        )}
      </div>
      <div className="flex justify-end border-t border-zinc-800 px-6 py-4">
        <button
          type="button"
          data-testid="ledger-close"
          onClick={onClose}
          className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
        >
          Close
        </button>
      </div>
    </ModalOverlay>
  );
}
