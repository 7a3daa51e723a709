import type { LucideIcon } from "lucide-react";
import {
  ArrowLeftRight,
  Calculator,
  ChartColumn,
  CreditCard,
  FileSpreadsheet,
  FolderTree,
  LayoutDashboard,
  PiggyBank,
  ReceiptText,
  Repeat,
  Settings,
  ShieldCheck,
  ShoppingCart,
  Target,
  TrendingUp,
  WalletCards,
} from "lucide-react";
import type { PageId } from "../store/types";

export interface NavItem {
  id: PageId;
  label: string;
  icon: LucideIcon;
}

/** The sidebar's pages, in the order they are listed. */
export const NAV_ITEMS: readonly NavItem[] = [
  { id: "dashboard", label: "Dashboard", icon: LayoutDashboard },
  { id: "transactions", label: "Transactions", icon: ArrowLeftRight },
  { id: "accounts", label: "Accounts", icon: WalletCards },
  { id: "categories", label: "Categories", icon: FolderTree },
  { id: "budgets", label: "Budgets", icon: PiggyBank },
  { id: "goals", label: "Financial Goals", icon: Target },
  { id: "bills", label: "Bills", icon: ReceiptText },
  { id: "shopping", label: "Shopping List", icon: ShoppingCart },
  { id: "warranties", label: "Warranties", icon: ShieldCheck },
  { id: "csv_import", label: "CSV Import", icon: FileSpreadsheet },
  { id: "recurring", label: "Recurring Rules", icon: Repeat },
  { id: "investments", label: "Investments", icon: TrendingUp },
  { id: "debts", label: "Debts & Loans", icon: CreditCard },
  { id: "calculators", label: "Calculators", icon: Calculator },
  { id: "reports", label: "Reports", icon: ChartColumn },
  { id: "settings", label: "Settings", icon: Settings },
];
