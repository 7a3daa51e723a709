// The transaction form's state and rules, apart from the dialog: how it starts, which choices it
// offers, what it refuses and the payload it sends.
import { dateProblem, parseLocalDate, todayIso } from "../../format";
import { warrantyDatesProblem } from "../Warranties/warrantyModel";
import { accountBalanceText } from "./accountChoices";
import type {
  Account,
  Category,
  CreateTransactionPayload,
  Id,
  PaymentMethodItem,
  Transaction,
  TransactionType,
} from "../../store/types";

export type FormMode = "new" | "edit" | "clone";

export interface TransactionFormState {
  type: TransactionType;
  /** 0 = no account chosen. */
  accountId: Id;
  categoryId: Id | null;
  transferToAccountId: Id | null;
  amount: string;
  paymentType: string;
  txnDate: string;
  note: string;
  isConfirmed: boolean;
  tagInput: string;
  tags: string[];
  warrantyOn: boolean;
  warrantyItemName: string;
  warrantyPurchaseDate: string;
  warrantyExpiresOn: string;
  warrantyNotes: string;
}

export interface FormSource {
  initialTransaction?: Transaction | null;
  isClone?: boolean;
  prefillNote?: string;
  prefillType?: string;
}

export interface Choice {
  value: string;
  label: string;
}

/** Offered when no payment method is active. */
export const FIXED_PAYMENT_CHOICES: readonly Choice[] = [
  { value: "upi", label: "UPI" },
  { value: "card", label: "Debit/Credit Card" },
  { value: "bank_transfer", label: "Bank Transfer" },
  { value: "cash", label: "Cash" },
  { value: "other", label: "Other" },
];

const TRANSACTION_TYPES: readonly TransactionType[] = ["expense", "income", "transfer"];

export function formModeOf({ initialTransaction, isClone = false }: FormSource): FormMode {
  if (!initialTransaction) return "new";
  return isClone ? "clone" : "edit";
}

/** The same month and day a calendar year later; 29 February becomes 1 March. */
export function oneYearLater(isoDate: string): string {
  const date = parseLocalDate(isoDate);
  return todayIso(new Date(date.getFullYear() + 1, date.getMonth(), date.getDate()));
}

function defaultAccountId(accounts: readonly Account[]): Id {
  return accounts.find((account) => account.is_archived === 0)?.id ?? accounts[0]?.id ?? 0;
}

function defaultPaymentType(methods: readonly PaymentMethodItem[]): string {
  const active = methods.filter((method) => method.is_active === 1);
  return active.find((method) => method.is_default === 1)?.type_key ?? active[0]?.type_key ?? "cash";
}

/** Where the form starts: from the transaction being edited or cloned, else from the prefills. */
export function initialFormState(
  source: FormSource,
  accounts: readonly Account[],
  paymentMethods: readonly PaymentMethodItem[],
  today: string,
): TransactionFormState {
  const txn = source.initialTransaction ?? null;
  const warrantyStart = { warrantyOn: false, warrantyPurchaseDate: today, warrantyExpiresOn: oneYearLater(today), warrantyNotes: "" };

  if (txn) {
    return {
      type: txn.type,
      accountId: txn.account_id,
      categoryId: txn.category_id ?? null,
      transferToAccountId: txn.transfer_to_account_id ?? null,
      amount: String(txn.amount),
      paymentType: txn.payment_type || "upi",
      txnDate: source.isClone ? today : txn.txn_date.split(" ")[0],
      note: txn.note ?? "",
      isConfirmed: txn.is_confirmed === 1,
      tagInput: "",
      tags: [...txn.tags],
      warrantyItemName: txn.note ?? "",
      ...warrantyStart,
    };
  }

  const prefillType = TRANSACTION_TYPES.find((type) => type === source.prefillType);
  return {
    type: prefillType ?? "expense",
    accountId: defaultAccountId(accounts),
    categoryId: null,
    transferToAccountId: null,
    amount: "",
    paymentType: defaultPaymentType(paymentMethods),
    txnDate: today,
    note: source.prefillNote ?? "",
    isConfirmed: true,
    tagInput: "",
    tags: [],
    warrantyItemName: source.prefillNote ?? "",
    ...warrantyStart,
  };
}

/** Active accounts, and the chosen one even when it is archived, in store order. */
export function sourceAccountChoices(accounts: readonly Account[], selectedId: Id): Account[] {
  return accounts.filter((account) => account.is_archived === 0 || account.id === selectedId);
}

/**
 * The source choices without the source. A destination that is archived stays listed while it is
 * the chosen one, so the list never shows a different account from the one that will be saved.
 */
export function destinationAccountChoices(accounts: readonly Account[], sourceId: Id, destinationId: Id | null): Account[] {
  return accounts.filter(
    (account) => account.id !== sourceId && (account.is_archived === 0 || account.id === destinationId),
  );
}

export function categoryChoices(categories: readonly Category[], type: TransactionType): Category[] {
  return type === "transfer" ? [] : categories.filter((category) => category.kind === type);
}

/**
 * The active payment methods (or the five fixed choices when none is active), plus the current
 * value when none of them carries it, so an edited transaction keeps what it stored.
 */
export function paymentTypeChoices(methods: readonly PaymentMethodItem[], current: string): Choice[] {
  const active = methods
    .filter((method) => method.is_active === 1)
    .map((method) => ({ value: method.type_key, label: method.name }));
  const choices = active.length > 0 ? active : [...FIXED_PAYMENT_CHOICES];
  if (current && !choices.some((choice) => choice.value === current)) {
    choices.push({ value: current, label: FIXED_PAYMENT_CHOICES.find((c) => c.value === current)?.label ?? current });
  }
  return choices;
}

/** The tag list after Enter or "Add", and what stays in the tag field. */
export function addTypedTag(tags: readonly string[], typed: string): { tags: string[]; tagInput: string } {
  const name = typed.trim().toLowerCase();
  if (!name || tags.includes(name)) return { tags: [...tags], tagInput: typed };
  return { tags: [...tags, name], tagInput: "" };
}

/** A decimal number from a field's text; an empty field is not a number. */
export function parseDecimal(text: string): number {
  return text.trim() === "" ? Number.NaN : Number(text);
}

/** The first rule the form breaks, as the text shown to the user, or null when it may be sent. */
export function validateTransactionForm(state: TransactionFormState): string | null {
  const amount = parseDecimal(state.amount);
  if (!Number.isFinite(amount) || amount <= 0) return "Please enter a valid amount greater than 0";
  if (!state.accountId) return "Please select an account";
  const date = dateProblem(state.txnDate);
  if (date) return date;
  if (state.type === "transfer") {
    if (!state.transferToAccountId) return "Please select a destination account for the transfer";
    if (state.transferToAccountId === state.accountId) return "Source and destination accounts must be different";
  }
  if (state.warrantyOn) {
    if (!state.warrantyExpiresOn) return "Please select a warranty expiry date";
    if (!state.warrantyItemName.trim() && !state.note.trim()) return "Please provide an item name for the warranty";
    const dates = warrantyDatesProblem(state.warrantyPurchaseDate || state.txnDate, state.warrantyExpiresOn);
    if (dates) return dates;
  }
  return null;
}

/** The payload of a form that passed validation; the back end rounds the amount. */
export function buildTransactionPayload(state: TransactionFormState): CreateTransactionPayload {
  const isTransfer = state.type === "transfer";
  const note = state.note.trim();
  const warrantyNotes = state.warrantyNotes.trim();
  return {
    account_id: state.accountId,
    type: state.type,
    category_id: isTransfer ? null : state.categoryId,
    transfer_to_account_id: isTransfer ? state.transferToAccountId : null,
    amount: parseDecimal(state.amount),
    payment_type: state.paymentType,
    txn_date: state.txnDate,
    note: note || null,
    is_confirmed: state.isConfirmed,
    tags: [...state.tags],
    warranty: state.warrantyOn
      ? {
          item_name: state.warrantyItemName.trim() || note,
          purchase_date: state.warrantyPurchaseDate || state.txnDate,
          expires_on: state.warrantyExpiresOn,
          notes: warrantyNotes || null,
        }
      : null,
  };
}

/** "Everyday (INR • Bal: ₹5,000.00)". */
export function accountChoiceLabel(account: Account): string {
  return `${account.name} (${account.currency} • Bal: ${accountBalanceText(account)})`;
}
