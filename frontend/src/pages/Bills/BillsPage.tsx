import { useState } from "react";
import clsx from "clsx";
import { Plus, Receipt } from "lucide-react";
import { formatCount } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import { billCurrency, billFormCurrency } from "../../store/billCurrency";
import type { BillItem, Id } from "../../store/types";
import { DeleteConfirmDialog } from "../shared/DeleteConfirmDialog";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { BillCard } from "./BillCard";
import { BillFormDialog } from "./BillFormDialog";
import {
  activeAccounts,
  checkBillForm,
  editBillFields,
  expenseCategories,
  newBillFields,
  payConfirmText,
  splitBills,
  undoConfirmText,
  updateBillPayload,
  type BillFormFields,
  type BillsTab,
} from "./billModel";
import { useCheckedSave } from "../shared/checkedForm";
import { useBaseCurrency } from "../shared/useBaseCurrency";

type FormState = { open: false } | { open: true; editing: BillItem | null };

const ADD_BUTTON = "flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500";

export function BillsPage() {
  const bills = useAppStore((s) => s.bills);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const baseCurrency = useBaseCurrency();
  const createBill = useAppStore((s) => s.createBill);
  const updateBill = useAppStore((s) => s.updateBill);
  const deleteBill = useAppStore((s) => s.deleteBill);
  const markBillPaid = useAppStore((s) => s.markBillPaid);
  const unmarkBillPaid = useAppStore((s) => s.unmarkBillPaid);
  useFormatRefresh();

  const [tab, setTab] = useState<BillsTab>("upcoming");
  const [form, setForm] = useState<FormState>({ open: false });
  const [fields, setFields] = useState<BillFormFields>(() => newBillFields([]));
  const [formError, setFormError] = useState<string | null>(null);
  const [busyBillId, setBusyBillId] = useState<Id | null>(null);
  const [toDelete, setToDelete] = useState<Id | null>(null);

  const { upcoming, paid, overdueCount } = splitBills(bills);
  const shown = tab === "upcoming" ? upcoming : paid;
  const payable = activeAccounts(accounts);

  const openCreate = () => {
    setFields(newBillFields(accounts));
    setFormError(null);
    setForm({ open: true, editing: null });
  };

  const openEdit = (bill: BillItem) => {
    setFields(editBillFields(bill));
    setFormError(null);
    setForm({ open: true, editing: bill });
  };

  const { saving, save } = useCheckedSave(() => setForm({ open: false }));
  const submit = async () => {
    if (!form.open) return;
    const editing = form.editing;
    await save(
      checkBillForm(fields),
      (payload) => (editing ? updateBill(editing.id, updateBillPayload(payload, editing)) : createBill(payload)),
      setFormError,
    );
  };

  // Payment and undo: confirmed in the currency the payment is posted in, one bill busy at a time.
  const settle = async (bill: BillItem, question: string, run: (id: Id) => Promise<unknown>) => {
    if (!window.confirm(question)) return;
    setBusyBillId(bill.id);
    try {
      await run(bill.id);
    } catch (err) {
      window.alert(errorMessage(err));
    } finally {
      setBusyBillId(null);
    }
  };

  const confirmDelete = async () => {
    if (toDelete === null) return;
    try {
      await deleteBill(toDelete);
      setToDelete(null);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  const tabClass = (selected: boolean) =>
    clsx(
      "flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-bold",
      selected ? "bg-purple-600 text-white" : "bg-zinc-900 text-zinc-400 hover:bg-zinc-800",
    );

  return (
    <div className="space-y-6" data-testid="bills-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-black text-white">
            <Receipt size={24} className="text-purple-400" />
            Bills &amp; Reminders
          </h1>
          <p className="text-sm text-zinc-400">
            Track upcoming dues and payment reminders. Balance is only deducted when you mark a bill as paid.
          </p>
        </div>
        <button type="button" data-testid="bills-add" onClick={openCreate} className={ADD_BUTTON}>
          <Plus size={16} />
          Add Bill
        </button>
      </div>

      <p className="rounded-xl border border-zinc-800 bg-zinc-900 px-4 py-3 text-sm text-zinc-400">
        <strong className="text-zinc-200">Upcoming Dues are scheduled reminders.</strong> They do <em>not</em> deduct from
        your account balances or net worth until you explicitly choose to mark them as paid on or before their due date.
      </p>

      <div className="flex gap-2" role="tablist">
        <button type="button" role="tab" aria-selected={tab === "upcoming"} data-testid="bills-tab-upcoming" onClick={() => setTab("upcoming")} className={tabClass(tab === "upcoming")}>
          <span>Upcoming Dues ({formatCount(upcoming.length)})</span>
          {overdueCount > 0 && (
            <span className="rounded-full bg-rose-600 px-1.5 py-px text-[10px] font-bold text-white" data-testid="bills-overdue-count">
              {formatCount(overdueCount)} Overdue
            </span>
          )}
        </button>
        <button type="button" role="tab" aria-selected={tab === "paid"} data-testid="bills-tab-paid" onClick={() => setTab("paid")} className={tabClass(tab === "paid")}>
          Paid History ({formatCount(paid.length)})
        </button>
      </div>

      {shown.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-14 text-center" data-testid="bills-empty">
          <Receipt size={36} className="mb-3 text-zinc-600" />
          {tab === "upcoming" ? (
            <>
              <h2 className="text-lg font-bold text-white">No Upcoming Bills</h2>
              <p className="mt-1 text-sm text-zinc-400">Add rent, utilities, credit card dues, or loan reminders to never miss a payment.</p>
              <button type="button" data-testid="bills-add-first" onClick={openCreate} className={`mt-5 ${ADD_BUTTON}`}>
                Add a Bill
              </button>
            </>
          ) : (
            <>
              <h2 className="text-lg font-bold text-white">No Paid Bills History</h2>
              <p className="mt-1 text-sm text-zinc-400">Bills marked as paid will appear here alongside their real ledger transactions.</p>
            </>
          )}
        </div>
      ) : (
        <div className="space-y-3" data-testid="bills-list" tabIndex={-1} aria-label={tab === "upcoming" ? "Upcoming Dues" : "Paid History"}>
          {shown.map((bill) => {
            const currency = billCurrency(bill, accounts, baseCurrency);
            return (
              <BillCard
                key={bill.id}
                bill={bill}
                currency={currency}
                busy={busyBillId === bill.id}
                onPay={() => void settle(bill, payConfirmText(bill, currency), markBillPaid)}
                onUndo={() => void settle(bill, undoConfirmText(bill, currency), unmarkBillPaid)}
                onEdit={() => openEdit(bill)}
                onDelete={() => setToDelete(bill.id)}
              />
            );
          })}
        </div>
      )}

      {form.open && (
        <BillFormDialog
          editing={form.editing !== null}
          fields={fields}
          onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
          accounts={payable}
          categories={expenseCategories(categories)}
          currency={billFormCurrency(fields.accountId, form.editing, accounts, baseCurrency)}
          error={formError}
          saving={saving}
          onSubmit={() => void submit()}
          onClose={() => setForm({ open: false })}
        />
      )}
      {toDelete !== null && (
        <DeleteConfirmDialog
          heading="Delete Bill?"
          text="Are you sure you want to delete this bill reminder?"
          testId="bill-delete-dialog"
          onCancel={() => setToDelete(null)}
          onConfirm={() => void confirmDelete()}
        />
      )}
    </div>
  );
}
