// The Debts page's dialogs apart from their markup: how each starts, the quick amounts they offer,
// what they refuse and the payload each sends. Number fields hold the text typed; an emptied field
// means nothing, and text that does not read as a number counts as 0.
import { dateProblem, todayIso } from "../../format";
import type {
  Account,
  CreateDebtPayload,
  DebtItem,
  DrawDebtFundsPayload,
  Id,
  RecordDebtPaymentPayload,
  SpendFromDebtPayload,
  UpdateDebtPayload,
} from "../../store/types";
import { availableCredit } from "./debtModel";
import type { Checked } from "../shared/checkedForm";


export type { Checked };

/** Nothing for an emptied field; 0 for text that is not a number. */
export function numberOf(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** Halves rounded up, at cents. */
export function roundCents(value: number): number {
  return Number(`${Math.round(Number(`${value}e2`))}e-2`);
}

const textOf = (value: number | null) => (value === null ? "" : String(value));
const trimmedOrNull = (text: string) => text.trim() || null;
const chosenAccount = (on: boolean, accountId: string): Id | null => (on && accountId !== "" ? Number(accountId) : null);

export const activeAccounts = (accounts: readonly Account[]) => accounts.filter((account) => account.is_archived === 0);

// ---- new facility ---------------------------------------------------------------------------------

export type DrawPreset = "full" | "half" | "zero" | "custom";

export interface FacilityFields {
  name: string;
  debtType: string;
  principal: string;
  preset: DrawPreset;
  initialDraw: string;
  depositOn: boolean;
  /** Account id as text; empty for none. */
  depositAccountId: string;
  interestRate: string;
  dueDate: string;
  minPayment: string;
  notes: string;
}

export function newFacilityFields(accounts: readonly Account[]): FacilityFields {
  const first = activeAccounts(accounts)[0];
  return {
    name: "",
    debtType: "personal_loan",
    principal: "",
    preset: "full",
    initialDraw: "",
    depositOn: first !== undefined,
    depositAccountId: first ? String(first.id) : "",
    interestRate: "",
    dueDate: "",
    minPayment: "",
    notes: "",
  };
}

function presetDraw(preset: DrawPreset, principal: number, current: number | null): number | null {
  if (preset === "full") return principal;
  if (preset === "half") return roundCents(principal / 2);
  if (preset === "zero") return 0;
  return current;
}

/** A typed principal (never below 0) moves the draw along with the chosen preset. */
export function typePrincipal(fields: FacilityFields, text: string): FacilityFields {
  const typed = numberOf(text);
  if (typed === null) return { ...fields, principal: "", initialDraw: "" };
  const principal = Math.max(0, typed);
  const draw = presetDraw(fields.preset, principal, numberOf(fields.initialDraw));
  return { ...fields, principal: typed < 0 ? "0" : text, initialDraw: textOf(draw) };
}

export function pickPreset(fields: FacilityFields, preset: DrawPreset): FacilityFields {
  const principal = numberOf(fields.principal) ?? 0;
  const current = numberOf(fields.initialDraw);
  const draw = preset === "custom" ? (current ?? principal) : presetDraw(preset, principal, current);
  return { ...fields, preset, initialDraw: textOf(draw) };
}

/** Typing a draw of one's own makes it a custom one. */
export function typeInitialDraw(fields: FacilityFields, text: string): FacilityFields {
  const typed = numberOf(text);
  const initialDraw = typed === null ? "" : typed < 0 ? "0" : text;
  return { ...fields, initialDraw, preset: "custom" };
}

export function facilityFigures(fields: FacilityFields) {
  const principal = numberOf(fields.principal) ?? 0;
  const draw = numberOf(fields.initialDraw) ?? 0;
  return { outstanding: draw, available: Math.max(0, principal - draw) };
}

export function checkFacility(fields: FacilityFields): Checked<CreateDebtPayload> {
  const name = fields.name.trim();
  if (!name) return { error: "Please enter a name for the loan or credit facility" };
  const principal = numberOf(fields.principal) ?? 0;
  if (principal <= 0) return { error: "Sanctioned limit / principal must be greater than 0" };
  const draw = numberOf(fields.initialDraw) ?? 0;
  if (draw < 0) return { error: "Initial drawn amount cannot be negative" };
  const due = dateProblem(fields.dueDate.trim(), "Due / Next EMI date");
  if (due) return { error: due };
  return {
    payload: {
      name,
      principal,
      initial_draw: draw,
      current_balance: draw,
      debt_type: fields.debtType,
      interest_rate: numberOf(fields.interestRate) ?? 0,
      due_date: trimmedOrNull(fields.dueDate),
      min_payment: numberOf(fields.minPayment),
      deposit_account_id: draw > 0 ? chosenAccount(fields.depositOn, fields.depositAccountId) : null,
      notes: trimmedOrNull(fields.notes),
    },
  };
}

// ---- repayment, draw and direct spend -------------------------------------------------------------

export interface MoveFields {
  amount: string;
  date: string;
  accountOn: boolean;
  /** Account id as text; empty for none. */
  accountId: string;
  notes: string;
}

function moveFields(amount: number, accounts: readonly Account[], now: Date): MoveFields {
  const first = activeAccounts(accounts)[0];
  return {
    amount: amount > 0 ? String(amount) : "",
    date: todayIso(now),
    accountOn: first !== undefined,
    accountId: first ? String(first.id) : "",
    notes: "",
  };
}

/** The instalment when it is below what is owed, else the whole balance. */
export function repaymentFields(debt: DebtItem, accounts: readonly Account[], now: Date = new Date()): MoveFields {
  const balance = Number(debt.current_balance) || 0;
  const instalment = Number(debt.min_payment) || 0;
  return moveFields(instalment > 0 && instalment < balance ? instalment : balance, accounts, now);
}

/** What is left of the limit. */
export function drawFields(debt: DebtItem, accounts: readonly Account[], now: Date = new Date()): MoveFields {
  return moveFields(availableCredit(debt), accounts, now);
}

export interface QuickAmount {
  key: string;
  amount: number;
}

export function repaymentQuickAmounts(debt: DebtItem): QuickAmount[] {
  const balance = Number(debt.current_balance) || 0;
  const instalment = Number(debt.min_payment) || 0;
  const quick: QuickAmount[] = [{ key: "full", amount: balance }];
  if (balance > 100) quick.push({ key: "half", amount: Math.round(balance / 2) });
  if (instalment > 0) quick.push({ key: "emi", amount: instalment });
  return quick;
}

export function drawQuickAmounts(debt: DebtItem): QuickAmount[] {
  const available = availableCredit(debt);
  if (available <= 0) return [];
  return [
    { key: "full", amount: available },
    { key: "half", amount: Math.round(available / 2) },
  ];
}

function checkMove(debt: DebtItem, fields: MoveFields, refusal: string): Checked<RecordDebtPaymentPayload> {
  const amount = numberOf(fields.amount) ?? 0;
  if (amount <= 0) return { error: refusal };
  const date = dateProblem(fields.date);
  if (date) return { error: date };
  return {
    payload: {
      debt_id: debt.id,
      amount,
      txn_date: fields.date,
      account_id: chosenAccount(fields.accountOn, fields.accountId),
      notes: trimmedOrNull(fields.notes),
    },
  };
}

export const checkRepayment = (debt: DebtItem, fields: MoveFields): Checked<RecordDebtPaymentPayload> =>
  checkMove(debt, fields, "Repayment amount must be greater than 0");

export const checkDraw = (debt: DebtItem, fields: MoveFields): Checked<DrawDebtFundsPayload> =>
  checkMove(debt, fields, "Draw amount must be greater than 0");

export interface SpendFields {
  amount: string;
  date: string;
  /** Category id as text; empty for "no category". */
  categoryId: string;
  notes: string;
}

export function spendFields(expenseCategoryIds: readonly Id[], now: Date = new Date()): SpendFields {
  const first = expenseCategoryIds[0];
  return { amount: "", date: todayIso(now), categoryId: first === undefined ? "" : String(first), notes: "" };
}

export function checkSpend(debt: DebtItem, fields: SpendFields): Checked<SpendFromDebtPayload> {
  const amount = numberOf(fields.amount) ?? 0;
  if (amount <= 0) return { error: "Expense amount must be greater than 0" };
  const date = dateProblem(fields.date);
  if (date) return { error: date };
  return {
    payload: {
      debt_id: debt.id,
      amount,
      txn_date: fields.date,
      category_id: fields.categoryId === "" ? null : Number(fields.categoryId),
      notes: trimmedOrNull(fields.notes),
    },
  };
}

// ---- edit and the settle toggle -------------------------------------------------------------------

export interface EditFields {
  name: string;
  principal: string;
  currentBalance: string;
  interestRate: string;
  dueDate: string;
  isActive: number;
  debtType: string;
  notes: string;
}

export function editFields(debt: DebtItem): EditFields {
  return {
    name: debt.name,
    principal: String(debt.principal),
    currentBalance: String(debt.current_balance),
    interestRate: String(debt.interest_rate),
    dueDate: debt.due_date ?? "",
    isActive: debt.is_active,
    debtType: debt.debt_type || "personal_loan",
    notes: debt.notes ?? "",
  };
}

/** The fields the edit dialog does not show go back as they were. */
function unshown(debt: DebtItem) {
  return {
    total_borrowed: debt.total_borrowed,
    total_paid: debt.total_paid,
    min_payment: Number(debt.min_payment) || 0,
    account_id: debt.account_id ?? null,
  };
}

export function checkEdit(debt: DebtItem, fields: EditFields): Checked<UpdateDebtPayload> {
  const name = fields.name.trim();
  if (!name) return { error: "Debt name is required" };
  const due = dateProblem(fields.dueDate.trim(), "Due / Next EMI date");
  if (due) return { error: due };
  const { total_borrowed, total_paid, min_payment, account_id } = unshown(debt);
  return {
    payload: {
      name,
      principal: numberOf(fields.principal) ?? 0,
      current_balance: numberOf(fields.currentBalance) ?? 0,
      total_borrowed,
      total_paid,
      debt_type: fields.debtType,
      interest_rate: numberOf(fields.interestRate) ?? 0,
      due_date: trimmedOrNull(fields.dueDate),
      min_payment,
      account_id,
      notes: trimmedOrNull(fields.notes),
      is_active: fields.isActive,
    },
  };
}

/** The debt's own values with its status flipped. */
export function settleTogglePayload(debt: DebtItem): UpdateDebtPayload {
  return {
    name: debt.name,
    principal: debt.principal,
    current_balance: debt.current_balance,
    total_borrowed: debt.total_borrowed,
    total_paid: debt.total_paid,
    debt_type: debt.debt_type,
    interest_rate: debt.interest_rate,
    due_date: debt.due_date,
    min_payment: debt.min_payment,
    account_id: debt.account_id,
    notes: debt.notes,
    is_active: debt.is_active === 1 ? 0 : 1,
  };
}
