// The recurring-rule form's state and rules, apart from the dialog: how it is filled, which choices
// it offers, what it refuses and the payload it sends.
import { dateProblem, todayIso } from "../../format";
import type {
  Account,
  Category,
  CreateRecurringRulePayload,
  Id,
  PaymentMethodItem,
  RecurringFrequency,
  RecurringRule,
  TransactionType,
  UpdateRecurringRulePayload,
} from "../../store/types";

export interface RuleFormState {
  name: string;
  type: TransactionType;
  /** 0 = no account to choose from. */
  accountId: Id;
  categoryId: Id | null;
  transferToAccountId: Id | null;
  amount: string;
  paymentType: string;
  frequency: RecurringFrequency;
  nextDueDate: string;
  isActive: boolean;
  note: string;
}

export interface Choice {
  value: string;
  label: string;
}

/** Offered when no payment method is active. */
export const FIXED_PAYMENT_CHOICES: readonly Choice[] = [
  { value: "upi", label: "UPI" },
  { value: "card", label: "Card" },
  { value: "bank_transfer", label: "Bank Transfer" },
  { value: "cash", label: "Cash" },
  { value: "other", label: "Other" },
];

export const FREQUENCY_CHOICES: ReadonlyArray<{ value: RecurringFrequency; label: string }> = [
  { value: "daily", label: "Daily" },
  { value: "weekly", label: "Weekly" },
  { value: "monthly", label: "Monthly" },
  { value: "yearly", label: "Yearly" },
];

const activeMethods = (methods: readonly PaymentMethodItem[]) => methods.filter((method) => method.is_active === 1);

function defaultPaymentType(methods: readonly PaymentMethodItem[]): string {
  const active = activeMethods(methods);
  return (active.find((method) => method.is_default === 1) ?? active[0])?.type_key ?? "cash";
}

function defaultAccountId(accounts: readonly Account[]): Id {
  return (accounts.find((account) => account.is_archived === 0) ?? accounts[0])?.id ?? 0;
}

/** A stored 0 counts as no reference. */
const reference = (id: Id | null) => (id ? id : null);

export function initialRuleForm(
  rule: RecurringRule | null,
  accounts: readonly Account[],
  methods: readonly PaymentMethodItem[],
  today: string = todayIso(),
): RuleFormState {
  if (rule) {
    return {
      name: rule.name,
      type: rule.type,
      accountId: rule.account_id,
      categoryId: reference(rule.category_id),
      transferToAccountId: reference(rule.transfer_to_account_id),
      amount: String(rule.amount),
      paymentType: rule.payment_type ?? "upi",
      frequency: rule.frequency,
      nextDueDate: rule.next_due_date,
      isActive: rule.is_active === 1,
      note: rule.note ?? "",
    };
  }
  return {
    name: "",
    type: "expense",
    accountId: defaultAccountId(accounts),
    categoryId: null,
    transferToAccountId: null,
    amount: "",
    paymentType: defaultPaymentType(methods),
    frequency: "monthly",
    nextDueDate: today,
    isActive: true,
    note: "",
  };
}

/** Accounts that are not archived, plus the chosen one even when it is. */
export function sourceAccountChoices(accounts: readonly Account[], chosenId: Id): Account[] {
  return accounts.filter((account) => account.is_archived === 0 || account.id === chosenId);
}

export function destinationAccountChoices(sources: readonly Account[], sourceId: Id): Account[] {
  return sources.filter((account) => account.id !== sourceId);
}

export function categoryChoices(categories: readonly Category[], type: TransactionType): Category[] {
  return categories.filter((category) => category.kind === type);
}

/**
 * The active payment methods (or the fixed list when none is active), and the current value as an
 * extra choice whenever it is not among them, so that the list always shows what will be saved.
 */
export function paymentTypeChoices(methods: readonly PaymentMethodItem[], current: string): Choice[] {
  const active = activeMethods(methods);
  const choices: Choice[] = active.length
    ? active.map((method) => ({ value: method.type_key, label: method.name }))
    : [...FIXED_PAYMENT_CHOICES];
  if (current && !choices.some((choice) => choice.value === current)) {
    const fixed = FIXED_PAYMENT_CHOICES.find((choice) => choice.value === current);
    choices.push({ value: current, label: fixed?.label ?? current });
  }
  return choices;
}

/** Choosing another type forgets the category, which belongs to one kind. */
export function withType(state: RuleFormState, type: TransactionType): RuleFormState {
  return { ...state, type, categoryId: null };
}

export type CheckedRule = { error: string } | { payload: CreateRecurringRulePayload };

export function checkRuleForm(state: RuleFormState): CheckedRule {
  const name = state.name.trim();
  if (!name) return { error: "Rule name is required" };
  const amount = Number.parseFloat(state.amount);
  if (Number.isNaN(amount) || amount <= 0) return { error: "Please enter a valid amount greater than 0" };
  const transfer = state.type === "transfer";
  if (transfer && !state.transferToAccountId) return { error: "Please select a destination account for the transfer" };
  if (transfer && state.transferToAccountId === state.accountId) {
    return { error: "Source and destination accounts must be different" };
  }
  const date = dateProblem(state.nextDueDate, "Next due date");
  if (date) return { error: date };
  const note = state.note.trim();
  return {
    payload: {
      name,
      account_id: state.accountId,
      type: state.type,
      category_id: transfer ? null : state.categoryId,
      transfer_to_account_id: transfer ? state.transferToAccountId : null,
      amount,
      payment_type: state.paymentType,
      frequency: state.frequency,
      next_due_date: state.nextDueDate,
      note: note || null,
    },
  };
}

/** Pausing and resuming are edits of the active flag. */
export function updateRulePayload(payload: CreateRecurringRulePayload, isActive: boolean): UpdateRecurringRulePayload {
  return {
    name: payload.name,
    account_id: payload.account_id,
    type: payload.type,
    category_id: payload.category_id,
    transfer_to_account_id: payload.transfer_to_account_id,
    amount: payload.amount,
    payment_type: payload.payment_type,
    frequency: payload.frequency,
    next_due_date: payload.next_due_date,
    is_active: isActive,
    note: payload.note,
  };
}
