// The Bills page's rules apart from its components: the two tabs, the confirmation texts, and the
// form's fields, checks and payloads.
import { dateProblem, formatCurrency, todayIso } from "../../format";
import type {
  Account,
  BillItem,
  BillRecurrence,
  Category,
  CreateBillPayload,
  Id,
  UpdateBillPayload,
} from "../../store/types";
import type { Checked } from "../shared/checkedForm";

export type BillsTab = "upcoming" | "paid";

export function isOverdue(bill: BillItem): boolean {
  return bill.is_overdue && bill.is_paid === 0;
}

export function splitBills(bills: readonly BillItem[]) {
  const upcoming = bills.filter((bill) => bill.is_paid === 0);
  const paid = bills.filter((bill) => bill.is_paid === 1);
  return { upcoming, paid, overdueCount: upcoming.filter((bill) => bill.is_overdue).length };
}

export function activeAccounts(accounts: readonly Account[]): Account[] {
  return accounts.filter((account) => account.is_archived === 0);
}

export function expenseCategories(categories: readonly Category[]): Category[] {
  return categories.filter((category) => category.kind === "expense");
}

/** The recurrence badge's text, or null for a one-time bill. */
export function recurrenceBadge(recurrence: string | null): string | null {
  if (!recurrence || recurrence === "none") return null;
  return recurrence.charAt(0).toUpperCase() + recurrence.slice(1);
}

export function payConfirmText(bill: BillItem, currency: string): string {
  return (
    `Are you sure you want to mark "${bill.name}" as paid now?\n\n` +
    `This will immediately deduct ${formatCurrency(bill.amount, currency)} from ${bill.account_name || "your default account"} ` +
    "and record a paid expense in your ledger today."
  );
}

export function undoConfirmText(bill: BillItem, currency: string): string {
  return (
    `Undo payment for "${bill.name}"?\n\n` +
    `This will revert the payment transaction, restore ${formatCurrency(bill.amount, currency)} back to your account balance, ` +
    "and return this bill to Upcoming Dues."
  );
}

export interface BillFormFields {
  name: string;
  /** Text of the number field. */
  amount: string;
  dueDate: string;
  /** null: the default account is chosen when paying. */
  accountId: Id | null;
  categoryId: Id | null;
  recurrence: BillRecurrence;
}

export const RECURRENCE_CHOICES: ReadonlyArray<{ value: BillRecurrence; label: string }> = [
  { value: "none", label: "One-time" },
  { value: "monthly", label: "Monthly" },
  { value: "yearly", label: "Yearly" },
];

export function newBillFields(accounts: readonly Account[], today: string = todayIso()): BillFormFields {
  const first = activeAccounts(accounts)[0];
  return { name: "", amount: "", dueDate: today, accountId: first ? first.id : null, categoryId: null, recurrence: "none" };
}

function knownRecurrence(value: string | null): BillRecurrence {
  return value === "monthly" || value === "yearly" ? value : "none";
}

export function editBillFields(bill: BillItem): BillFormFields {
  return {
    name: bill.name,
    amount: String(bill.amount),
    dueDate: bill.due_date,
    accountId: bill.account_id ?? null,
    categoryId: bill.category_id ?? null,
    recurrence: knownRecurrence(bill.recurrence),
  };
}

export type CheckedBill = Checked<CreateBillPayload>;

export function checkBillForm(fields: BillFormFields): CheckedBill {
  const name = fields.name.trim();
  const amount = Number.parseFloat(fields.amount);
  if (!name) return { error: "Bill name is required" };
  if (Number.isNaN(amount) || amount <= 0) return { error: "Amount must be greater than 0" };
  if (!fields.dueDate) return { error: "Due date is required" };
  const date = dateProblem(fields.dueDate, "Due date");
  if (date) return { error: date };
  return {
    payload: {
      name,
      amount,
      due_date: fields.dueDate,
      account_id: fields.accountId,
      category_id: fields.categoryId,
      recurrence: fields.recurrence,
    },
  };
}

/** An edit keeps the bill in its tab: a paid bill is sent back as paid. */
export function updateBillPayload(payload: CreateBillPayload, edited: BillItem): UpdateBillPayload {
  return {
    name: payload.name,
    amount: payload.amount,
    due_date: payload.due_date,
    account_id: payload.account_id,
    category_id: payload.category_id,
    is_paid: edited.is_paid === 1,
    recurrence: payload.recurrence,
  };
}
