// What the Debts page works out from the store's debts: which are active, the summary cards, the
// filter and search, each card's due status, utilisation and repaid share, and the history rows.
import { Briefcase, Building2, CreditCard, Layers, PiggyBank, Users, type LucideIcon } from "lucide-react";
import { formatDate, todayIso } from "../../format";
import type { DebtItem } from "../../store/types";

export interface DebtTypeLook {
  key: string;
  label: string;
  icon: LucideIcon;
}

/** The debt types, in the order both type selectors offer them. */
export const DEBT_TYPES: readonly DebtTypeLook[] = [
  { key: "personal_loan", label: "Personal Loan", icon: Building2 },
  { key: "credit_line", label: "Credit Line / Overdraft", icon: CreditCard },
  { key: "credit_card", label: "Credit Card", icon: CreditCard },
  { key: "friend_family", label: "Friend & Family", icon: Users },
  { key: "business_loan", label: "Business / Micro Loan", icon: Briefcase },
  { key: "mortgage_auto", label: "Auto / Mortgage Loan", icon: PiggyBank },
  { key: "other", label: "Other Liability", icon: Layers },
];

const OTHER_TYPE = DEBT_TYPES[DEBT_TYPES.length - 1];

/** The look of a stored type; any text outside the table shows as "other". */
export function debtTypeLook(type: string | null | undefined): DebtTypeLook {
  return DEBT_TYPES.find((look) => look.key === type) ?? OTHER_TYPE;
}

const num = (value: unknown) => Number(value ?? 0) || 0;

/** Settled when marked so, or when nothing is owed any more. */
export function isSettled(debt: DebtItem): boolean {
  return debt.is_active === 0 || num(debt.current_balance) <= 0;
}

export function isActive(debt: DebtItem): boolean {
  return debt.is_active === 1 && num(debt.current_balance) > 0;
}

export function availableCredit(debt: DebtItem): number {
  return Math.max(0, num(debt.principal) - num(debt.current_balance));
}

export interface DebtSummary {
  totalOutstanding: number;
  availableCredit: number;
  lifetimeRepaid: number;
  totalSanctioned: number;
  count: number;
  activeCount: number;
}

export function debtSummary(debts: readonly DebtItem[]): DebtSummary {
  const active = debts.filter(isActive);
  const sum = (list: readonly DebtItem[], pick: (debt: DebtItem) => number) =>
    list.reduce((total, debt) => total + pick(debt), 0);
  return {
    totalOutstanding: sum(active, (debt) => num(debt.current_balance)),
    availableCredit: sum(active, availableCredit),
    lifetimeRepaid: sum(debts, (debt) => num(debt.total_paid)),
    totalSanctioned: sum(debts, (debt) => num(debt.principal)),
    count: debts.length,
    activeCount: active.length,
  };
}

export type DueTone = "settled" | "none" | "overdue" | "today" | "soon" | "near" | "normal";

export interface DueStatus {
  label: string;
  tone: DueTone;
}

/** Whole calendar days from `fromIso` to `toIso`; counted on dates alone, so no clock change moves it. */
export function calendarDaysBetween(fromIso: string, toIso: string): number | null {
  const dayNumber = (iso: string) => {
    const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso.trim());
    if (!match) return null;
    return Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])) / 86_400_000;
  };
  const from = dayNumber(fromIso);
  const to = dayNumber(toIso);
  return from === null || to === null ? null : to - from;
}

export function dueStatus(debt: DebtItem, now: Date = new Date()): DueStatus {
  if (isSettled(debt)) return { label: "Settled", tone: "settled" };
  const due = debt.due_date?.trim();
  if (!due) return { label: "No due date", tone: "none" };
  const days = calendarDaysBetween(todayIso(now), due);
  // A date the user typed in another shape cannot be counted; it is shown as it stands.
  if (days === null) return { label: `Due ${formatDate(due)}`, tone: "normal" };
  if (days < 0) return { label: `Overdue by ${-days}d`, tone: "overdue" };
  if (days === 0) return { label: "Due today", tone: "today" };
  if (days <= 7) return { label: `Due in ${days}d`, tone: "soon" };
  if (days <= 14) return { label: `Due in ${days}d`, tone: "near" };
  return { label: `Due ${formatDate(due)}`, tone: "normal" };
}

/** Share of the limit in use, in whole percent (0 without a limit). */
export function utilisation(debt: DebtItem): number {
  const principal = num(debt.principal);
  if (principal <= 0) return 0;
  return Math.min(100, Math.round((num(debt.current_balance) / principal) * 100));
}

/** Share of what was borrowed (or of the limit, when nothing is recorded as borrowed) that is repaid. */
export function repaidShare(debt: DebtItem): number {
  const borrowed = num(debt.total_borrowed);
  const base = borrowed === 0 ? num(debt.principal) : borrowed;
  if (base <= 0) return 0;
  return Math.min(100, Math.round((num(debt.total_paid) / base) * 100));
}

export type DebtFilter = "all" | "active" | "due_soon" | "settled";

const DUE_SOON_TONES: readonly DueTone[] = ["overdue", "today", "soon", "near"];

export function filterDebts(debts: readonly DebtItem[], filter: DebtFilter, search: string, now: Date = new Date()) {
  const query = search.toLowerCase();
  const searched =
    search.trim() === ""
      ? debts
      : debts.filter(
          (debt) => debt.name.toLowerCase().includes(query) || (debt.notes ?? "").toLowerCase().includes(query),
        );
  switch (filter) {
    case "active":
      return searched.filter(isActive);
    case "settled":
      return searched.filter(isSettled);
    case "due_soon":
      return searched.filter(
        (debt) => !isSettled(debt) && !!debt.due_date && DUE_SOON_TONES.includes(dueStatus(debt, now).tone),
      );
    default:
      return [...searched];
  }
}

export interface HistoryLook {
  label: string;
  sign: "+" | "-";
  kind: "payment" | "draw" | "expense";
}

/** How a history row shows: repayments lower the debt, everything else raises it. */
export function historyLook(txnType: string): HistoryLook {
  if (txnType === "payment") return { label: "Repayment", sign: "-", kind: "payment" };
  if (txnType === "draw") return { label: "Funds Drawn", sign: "+", kind: "draw" };
  if (txnType === "expense") return { label: "Direct Spend", sign: "+", kind: "expense" };
  return { label: txnType.charAt(0).toUpperCase() + txnType.slice(1), sign: "+", kind: "expense" };
}
