// The palette's entries and its matching rule. The list has a fixed order (actions, pages, accounts,
// holdings); matching only filters it.
import {
  ArrowLeftRight,
  Calculator,
  ChartColumn,
  CreditCard,
  Database,
  LayoutDashboard,
  Lock,
  Moon,
  PiggyBank,
  Plus,
  ReceiptText,
  Repeat,
  Settings,
  Sun,
  Target,
  TrendingUp,
  WalletCards,
  type LucideIcon,
} from "lucide-react";
import { formatCurrency } from "../format";
import type { Account, InvestmentHolding, PageId, Theme } from "../store/types";

export type PaletteCategory = "Actions" | "Pages" | "Accounts" | "Holdings";

/** What choosing an entry does; the palette component carries it out. */
export type PaletteAction =
  | { kind: "newTransaction" }
  | { kind: "setTheme"; theme: Theme }
  | { kind: "backup" }
  | { kind: "lock" }
  | { kind: "page"; page: PageId };

export interface PaletteItem {
  id: string;
  title: string;
  category: PaletteCategory;
  subtitle: string;
  icon: LucideIcon;
  badge?: string;
  action: PaletteAction;
}

/** Without a query the palette shows this many entries: the actions and the first pages. */
export const DEFAULT_VISIBLE_ITEMS = 10;

const page = (id: string, title: string, subtitle: string, icon: LucideIcon, target: PageId, badge?: string): PaletteItem => ({
  id, title, category: "Pages", subtitle, icon, badge, action: { kind: "page", page: target },
});

const PAGE_ITEMS: readonly PaletteItem[] = [
  page("nav-dash", "Dashboard", "Financial overview & accounts summary", LayoutDashboard, "dashboard"),
  page("nav-calc", "Financial Calculators", "Loan EMI, SIP Compounding & Emergency Runway", Calculator, "calculators", "New"),
  page("nav-txn", "Transactions", "View, search, filter and export ledgers", ArrowLeftRight, "transactions"),
  page("nav-acc", "Accounts & Wallets", "Manage bank, cash, and credit accounts", WalletCards, "accounts"),
  page("nav-inv", "Investments & Portfolio", "Track stocks, crypto, mutual funds and P&L", TrendingUp, "investments"),
  page("nav-goals", "Financial Goals", "Savings milestones and progress tracking", Target, "goals"),
  page("nav-budgets", "Budgets", "Spending limits per category with pace warnings", PiggyBank, "budgets"),
  page("nav-bills", "Bills & Due Reminders", "Track upcoming payments and mark paid", ReceiptText, "bills"),
  page("nav-debts", "Debts & Loans", "Track liabilities and repayment schedules", CreditCard, "debts"),
  page("nav-recurring", "Recurring Rules", "Automated salary and subscription rules", Repeat, "recurring"),
  page("nav-reports", "Reports & Analytics", "Spending breakdown, cashflow trends & net worth", ChartColumn, "reports"),
  page("nav-settings", "Settings & Security", "Currencies, exchange rates, backup, and updates", Settings, "settings"),
];

function actionItems(theme: Theme): PaletteItem[] {
  const dark = theme === "dark";
  return [
    {
      id: "act-new-txn", title: "New Transaction", category: "Actions",
      subtitle: "Record an income, expense, or transfer", icon: Plus, badge: "Ctrl+N", action: { kind: "newTransaction" },
    },
    {
      id: "act-theme",
      title: dark ? "Switch to Day Mode (Light)" : "Switch to Night Mode (Dark)",
      category: "Actions", subtitle: "Toggle user interface appearance", icon: dark ? Sun : Moon,
      action: { kind: "setTheme", theme: dark ? "light" : "dark" },
    },
    {
      id: "act-backup", title: "Create Instant Backup", category: "Actions",
      subtitle: "Save a timestamped SQLite database copy", icon: Database, action: { kind: "backup" },
    },
    {
      id: "act-lock", title: "Lock Vault Now", category: "Actions",
      subtitle: "Secure app with your 6-digit PIN", icon: Lock, action: { kind: "lock" },
    },
  ];
}

/** Every entry, in the palette's order; archived accounts and holdings are left out. */
export function buildPaletteItems(
  theme: Theme,
  accounts: readonly Account[],
  holdings: readonly InvestmentHolding[],
): PaletteItem[] {
  const items = [...actionItems(theme), ...PAGE_ITEMS];
  for (const account of accounts) {
    if (account.is_archived !== 0) continue;
    items.push({
      id: `acc-${account.id}`,
      title: account.name,
      category: "Accounts",
      subtitle: `${account.type.toUpperCase()} • Balance: ${formatCurrency(account.current_balance, account.currency)}`,
      icon: WalletCards,
      action: { kind: "page", page: "accounts" },
    });
  }
  for (const holding of holdings) {
    if (holding.is_archived !== 0) continue;
    items.push({
      id: `holding-${holding.id}`,
      title: `${holding.symbol} - ${holding.name || holding.asset_type}`,
      category: "Holdings",
      subtitle: `Qty: ${holding.quantity} • Last Price: ${formatCurrency(holding.last_price, holding.currency)}`,
      icon: TrendingUp,
      action: { kind: "page", page: "investments" },
    });
  }
  return items;
}

/**
 * A blank query gives the first ten entries. Otherwise an entry matches when its title, subtitle or
 * category contains the query as one piece, ignoring case; the list's order is kept.
 */
export function matchPaletteItems(items: readonly PaletteItem[], query: string): PaletteItem[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return items.slice(0, DEFAULT_VISIBLE_ITEMS);
  return items.filter((item) =>
    [item.title, item.subtitle, item.category].some((text) => text.toLowerCase().includes(needle)),
  );
}
