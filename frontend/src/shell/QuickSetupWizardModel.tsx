// The quick-setup wizard's data and its save run, apart from the dialog that collects them.
import { Building2, PiggyBank, Wallet, type LucideIcon } from "lucide-react";
import { CURRENCIES, applyCurrencyNumberFormat, readTypedNumber, setNumberFormat, unreadableNumberMessage, type NumberFormat } from "../format";
import type { AppStore } from "../store";
import { hasBridge } from "../store";
import type { AccountType, CreateAccountPayload } from "../store/types";

export type StarterAccountId = "bank" | "cash" | "savings";

export interface StarterAccount {
  id: StarterAccountId;
  name: string;
  type: AccountType;
  /** Stored with the account as the icon component's name. */
  icon: string;
  color: string;
  enabled: boolean;
  /** As typed. */
  balance: string;
}

export const STARTER_ACCOUNTS: readonly StarterAccount[] = [
  { id: "bank", name: "Bank Account", type: "bank", icon: "Building2", color: "#3b82f6", enabled: true, balance: "" },
  { id: "cash", name: "Cash Wallet", type: "cash", icon: "Wallet", color: "#10b981", enabled: true, balance: "" },
  { id: "savings", name: "Savings", type: "investment", icon: "PiggyBank", color: "#8b5cf6", enabled: false, balance: "" },
];

export const STARTER_ICONS: Record<StarterAccountId, { icon: LucideIcon; tone: string }> = {
  bank: { icon: Building2, tone: "text-blue-400" },
  cash: { icon: Wallet, tone: "text-emerald-400" },
  savings: { icon: PiggyBank, tone: "text-purple-400" },
};

export const QUICK_PICK_CURRENCIES: ReadonlyArray<{ code: string; symbol: string }> = [
  { code: "INR", symbol: "₹" },
  { code: "USD", symbol: "$" },
  { code: "EUR", symbol: "€" },
  { code: "GBP", symbol: "£" },
  { code: "CAD", symbol: "CA$" },
  { code: "AUD", symbol: "A$" },
  { code: "JPY", symbol: "¥" },
  { code: "AED", symbol: "AED" },
];

export const PIN_LENGTH = 6;

export function wizardNumberFormat(code: string): NumberFormat {
  return code === "INR" ? "indian" : "international";
}

/** The currency's symbol from the table, or the code itself for a currency the table lacks. */
export function currencySymbol(code: string): string {
  return CURRENCIES.find((currency) => currency.code === code)?.symbol ?? code;
}

export function previewFigure(format: NumberFormat): string {
  return format === "indian" ? "10,00,000.00" : "1,000,000.00";
}

/** Only digits survive typing or pasting into a PIN field. */
export function pinDigits(text: string): string {
  return text.replace(/[^0-9]/g, "").slice(0, PIN_LENGTH);
}

/** The first failing check of the PIN, or null when it may be saved. */
export function pinProblem(pin: string, confirmation: string): string | null {
  if (pin.length !== PIN_LENGTH) return "PIN must be 6 digits.";
  if (!/^[0-9]+$/.test(pin)) return "Numbers 0-9 only.";
  if (confirmation !== pin) return "PINs do not match.";
  return null;
}

/**
 * The typed balance as a number, grouped or not ("1,25,000.50", "125,000.50"); an empty field is 0.
 * Text that is no number is refused before the last step (`balanceProblem`), never saved as another.
 */
export function openingBalance(text: string): number {
  const value = text.trim() === "" ? 0 : readTypedNumber(text);
  return value !== null && Number.isFinite(value) ? value : 0;
}

/** The first switched-on row whose balance cannot be read, as the message to show, or null. */
export function balanceProblem(rows: readonly StarterAccount[]): string | null {
  for (const row of rows) {
    if (!row.enabled || row.balance.trim() === "") continue;
    const value = readTypedNumber(row.balance);
    if (value === null || !Number.isFinite(value)) return `${row.name.trim() || "Opening balance"}: ${unreadableNumberMessage(row.balance)}`;
  }
  return null;
}

/** Switched-on rows with a name, as account payloads, in table order. */
export function accountsToCreate(
  rows: readonly StarterAccount[],
  currency: string,
): Array<{ rowId: StarterAccountId; payload: CreateAccountPayload }> {
  return rows
    .filter((row) => row.enabled && row.name.trim() !== "")
    .map((row) => ({
      rowId: row.id,
      payload: {
        name: row.name.trim(),
        type: row.type,
        currency,
        opening_balance: openingBalance(row.balance),
        color: row.color,
        icon: row.icon,
      },
    }));
}

export interface WizardPlan {
  currency: string;
  numberFormat: NumberFormat;
  rows: readonly StarterAccount[];
  pin: string | null;
}

export type WizardStore = Pick<
  AppStore,
  "setBaseCurrency" | "createAccount" | "setPin" | "recordNetWorthSnapshot" | "loadAccounts" | "loadMonthSummary"
>;

/**
 * Saves the wizard's choices in their fixed order: base currency, number format, the accounts one
 * after the other, the PIN, today's net-worth snapshot, then the re-loads. `created` remembers the rows
 * already stored in this run, so a retry after a failure part-way does not create those accounts a
 * second time. The start took today's snapshot before the accounts existed (0.00): it is taken again
 * with them, and the net-worth figures re-loaded with it.
 */
export async function saveWizardSetup(plan: WizardPlan, store: WizardStore, created: Set<StarterAccountId>) {
  const withBackEnd = hasBridge();
  if (withBackEnd) await store.setBaseCurrency(plan.currency);
  setNumberFormat(plan.numberFormat);
  applyCurrencyNumberFormat(plan.currency);
  if (!withBackEnd) return;

  for (const { rowId, payload } of accountsToCreate(plan.rows, plan.currency)) {
    if (created.has(rowId)) continue;
    await store.createAccount(payload);
    created.add(rowId);
  }
  if (plan.pin !== null) await store.setPin(plan.pin);
  // The setup itself is saved by now: a snapshot that fails leaves the old one, as a later start would.
  await store.recordNetWorthSnapshot().catch((err: unknown) => console.error("Net-worth snapshot failed:", err));
  await Promise.all([store.loadAccounts(false), store.loadMonthSummary()]);
}
