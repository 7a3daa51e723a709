import { lazy, type ComponentType } from "react";
import type { PageId } from "../store/types";
import { DashboardPage } from "../dashboard/DashboardPage";

// Each page but the dashboard is a module of its own, fetched the first time its page is shown;
// the dashboard is the first page of every start, so it ships with the main module.
export const PAGE_COMPONENTS: Readonly<Record<PageId, ComponentType>> = {
  dashboard: DashboardPage,
  accounts: lazy(() => import("../pages/Accounts/AccountsPage").then((m) => ({ default: m.AccountsPage }))),
  transactions: lazy(() =>
    import("../pages/Transactions/TransactionsPage").then((m) => ({ default: m.TransactionsPage })),
  ),
  categories: lazy(() => import("../pages/Categories/CategoriesPage").then((m) => ({ default: m.CategoriesPage }))),
  recurring: lazy(() =>
    import("../pages/RecurringRules/RecurringRulesPage").then((m) => ({ default: m.RecurringRulesPage })),
  ),
  goals: lazy(() => import("../pages/Goals/GoalsPage").then((m) => ({ default: m.GoalsPage }))),
  budgets: lazy(() => import("../pages/Budgets/BudgetsPage").then((m) => ({ default: m.BudgetsPage }))),
  bills: lazy(() => import("../pages/Bills/BillsPage").then((m) => ({ default: m.BillsPage }))),
  shopping: lazy(() =>
    import("../pages/ShoppingList/ShoppingListPage").then((m) => ({ default: m.ShoppingListPage })),
  ),
  warranties: lazy(() => import("../pages/Warranties/WarrantiesPage").then((m) => ({ default: m.WarrantiesPage }))),
  csv_import: lazy(() => import("../pages/CsvImport/CsvImportPage").then((m) => ({ default: m.CsvImportPage }))),
  investments: lazy(() =>
    import("../pages/Investments/InvestmentsPage").then((m) => ({ default: m.InvestmentsPage })),
  ),
  debts: lazy(() => import("../pages/Debts/DebtsPage").then((m) => ({ default: m.DebtsPage }))),
  calculators: lazy(() =>
    import("../pages/Calculators/CalculatorsPage").then((m) => ({ default: m.CalculatorsPage })),
  ),
  reports: lazy(() => import("../pages/Reports/ReportsPage").then((m) => ({ default: m.ReportsPage }))),
  settings: lazy(() => import("../settings/SettingsPage").then((m) => ({ default: m.SettingsPage }))),
};

/** The page component of a tab id; none for an id outside the table (an empty page area). */
export function pageComponentFor(tab: string): ComponentType | null {
  return Object.prototype.hasOwnProperty.call(PAGE_COMPONENTS, tab) ? PAGE_COMPONENTS[tab as PageId] : null;
}
