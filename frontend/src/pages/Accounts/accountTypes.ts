import { Banknote, Building2, CreditCard, TrendingUp, WalletCards, type LucideIcon } from "lucide-react";
import type { AccountType } from "../../store/types";

export interface AccountTypeLook {
  key: AccountType;
  label: string;
  icon: LucideIcon;
  /** Colour class of the card's icon. */
  tone: string;
}

/** The account types in the order the dialogs offer them. */
export const ACCOUNT_TYPES: readonly AccountTypeLook[] = [
  { key: "bank", label: "Bank Account", icon: Building2, tone: "text-blue-400" },
  { key: "cash", label: "Cash Wallet", icon: Banknote, tone: "text-emerald-400" },
  { key: "investment", label: "Investment Portfolio", icon: TrendingUp, tone: "text-purple-400" },
  { key: "credit_card", label: "Credit Card", icon: CreditCard, tone: "text-amber-400" },
  { key: "other", label: "Other Asset/Account", icon: WalletCards, tone: "text-zinc-400" },
];

const OTHER = ACCOUNT_TYPES[ACCOUNT_TYPES.length - 1];

/** The look of a type key; any key outside the five looks like "other". */
export function accountTypeLook(type: string): AccountTypeLook {
  return ACCOUNT_TYPES.find((look) => look.key === type) ?? OTHER;
}

/** The colour swatches of the dialogs; the first is the default. */
export const COLOR_SWATCHES: readonly string[] = [
  "#10b981", "#06b6d4", "#3b82f6", "#8b5cf6", "#ec4899", "#f97316", "#eab308", "#64748b",
];

/** "credit_card" → "CREDIT CARD": only the first underscore becomes a blank. */
export function accountTypeCaption(type: string): string {
  return type.replace("_", " ").toUpperCase();
}
