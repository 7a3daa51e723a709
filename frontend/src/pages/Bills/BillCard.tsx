import clsx from "clsx";
import { AlertTriangle, CheckCircle2, Landmark, Loader2, Pencil, Receipt, Repeat, RotateCcw, Trash2 } from "lucide-react";
import { formatCurrency, formatDate } from "../../format";
import type { BillItem } from "../../store/types";
import { isOverdue, recurrenceBadge } from "./billModel";

interface BillCardProps {
  bill: BillItem;
  currency: string;
  busy: boolean;
  onPay: () => void;
  onUndo: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function BillCard({ bill, currency, busy, onPay, onUndo, onEdit, onDelete }: BillCardProps) {
  const paid = bill.is_paid === 1;
  const overdue = isOverdue(bill);
  const repeats = recurrenceBadge(bill.recurrence);

  return (
    <div
      data-testid="bill-card"
      data-bill-id={bill.id}
      data-overdue={overdue ? "true" : undefined}
      className={clsx(
        "flex flex-wrap items-center gap-4 border p-4",
        // The theme layer repaints "rounded-2xl" cards alike; an overdue card keeps its rose look.
        overdue ? "rounded-[1rem] border-rose-500/50 bg-rose-500/5" : "rounded-2xl border-zinc-800 bg-zinc-900",
      )}
    >
      <div
        className={clsx(
          "flex h-11 w-11 shrink-0 items-center justify-center rounded-xl",
          paid ? "bg-emerald-500/15 text-emerald-400" : overdue ? "bg-rose-500/15 text-rose-400" : "bg-zinc-800 text-zinc-400",
        )}
        data-testid="bill-icon"
        data-icon={paid ? "paid" : overdue ? "overdue" : "bill"}
      >
        {paid ? <CheckCircle2 size={20} /> : overdue ? <AlertTriangle size={20} /> : <Receipt size={20} />}
      </div>

      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="font-bold break-words text-white" data-testid="bill-name">
            {bill.name}
          </h3>
          {overdue && (
            <span className="rounded bg-rose-500/15 px-1.5 py-0.5 text-[10px] font-bold text-rose-300" data-testid="bill-overdue-badge">
              Overdue
            </span>
          )}
          {repeats && (
            <span className="flex items-center gap-1 rounded bg-indigo-500/15 px-1.5 py-0.5 text-[10px] font-bold text-indigo-300" data-testid="bill-recurrence">
              <Repeat size={10} />
              {repeats}
            </span>
          )}
          {paid && <span className="rounded bg-emerald-500/15 px-1.5 py-0.5 text-[10px] font-bold text-emerald-400">Paid</span>}
        </div>
        <div className="mt-1 flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-zinc-500">
          <span className={overdue ? "font-semibold text-rose-400" : undefined} data-testid="bill-due">
            Due: {formatDate(bill.due_date)}
          </span>
          {bill.account_name && (
            <span className="flex items-center gap-1">
              <Landmark size={12} />
              {bill.account_name}
            </span>
          )}
          {bill.category_name && <span>Category: {bill.category_name}</span>}
        </div>
      </div>

      <div className="text-right">
        <p className="text-lg font-black text-white" data-testid="bill-amount">
          {formatCurrency(bill.amount, currency)}
        </p>
        <p className="text-[11px] text-zinc-500">{paid ? "Recorded in ledger" : "Pending payment"}</p>
      </div>

      <div className="flex items-center gap-1">
        {paid ? (
          <button
            type="button"
            disabled={busy}
            title="Revert this payment and return money to your account"
            data-testid="bill-undo"
            onClick={onUndo}
            className="flex items-center gap-1.5 rounded-lg border border-zinc-700 px-3 py-1.5 text-xs font-bold text-zinc-300 hover:bg-zinc-800 disabled:opacity-50"
          >
            {busy ? <Loader2 size={13} className="animate-spin" /> : <RotateCcw size={13} />}
            Undo Payment
          </button>
        ) : (
          <button
            type="button"
            disabled={busy}
            data-testid="bill-pay"
            onClick={onPay}
            className="flex items-center gap-1.5 rounded-lg bg-emerald-600 px-3 py-1.5 text-xs font-bold text-white hover:bg-emerald-500 disabled:opacity-50"
          >
            {busy ? <Loader2 size={13} className="animate-spin" /> : <CheckCircle2 size={13} />}
            Mark as Paid
          </button>
        )}
        <button type="button" title="Edit Bill" aria-label="Edit Bill" data-testid="bill-edit" onClick={onEdit} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-blue-400">
          <Pencil size={14} />
        </button>
        <button type="button" title="Delete Bill" aria-label="Delete Bill" data-testid="bill-delete" onClick={onDelete} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-red-400">
          <Trash2 size={14} />
        </button>
      </div>
    </div>
  );
}
