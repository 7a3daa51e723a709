import type { FieldName } from "../store/fields";
import type { PageId } from "../store/types";

// The collections each page draws from. While one of them is on its way (after start-up, unlock or PIN
// creation) the page area shows its loading state instead of the page, so no page ever draws from a
// collection that has not arrived; a page already drawn stays while they are read again (AppRoot). The
// dashboard is left out: its cards wait one by one.
export const PAGE_COLLECTIONS: Readonly<Record<PageId, readonly FieldName[]>> = {
  dashboard: [],
  accounts: ["accounts"],
  transactions: ["transactions", "accounts", "categories", "tags"],
  categories: ["categories"],
  recurring: ["recurringRules", "accounts", "categories", "paymentMethods"],
  goals: ["goals", "accounts"],
  budgets: ["budgets", "categories"],
  bills: ["bills", "accounts", "categories"],
  shopping: ["shoppingItems"],
  warranties: ["warranties"],
  csv_import: ["accounts", "categories"],
  investments: ["holdings", "portfolioSummary", "accounts"],
  debts: ["debts", "accounts", "categories"],
  calculators: ["accounts", "exchangeRates"],
  reports: ["accounts", "netWorthHistory"],
  settings: ["exchangeRates", "paymentMethods"],
};

/** The collections of a tab id; none for an id outside the table. */
export function pageCollections(tab: string): readonly FieldName[] {
  return Object.prototype.hasOwnProperty.call(PAGE_COLLECTIONS, tab) ? PAGE_COLLECTIONS[tab as PageId] : [];
}
