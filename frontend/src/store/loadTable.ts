// The load actions: each calls one command and sets one field. A load never throws; a failure is
// recorded in `error` (or, for the two marked rows, only written to the console).
import type { CommandName } from "./commands";
import { loadTransactionList, type ListAccess } from "./transactionChanges";
import type { FieldName } from "./fields";
import type * as T from "./types";

export interface LoadRow<P extends unknown[] = [], Ret = void> {
  command: CommandName;
  field: FieldName;
  /** Builds the field's value and puts it in the store itself, instead of the command's answer as it stands. */
  fetch?: (api: ListAccess, ...params: P) => Promise<unknown>;
  /** The argument object built from the action's parameters (none: an empty object). */
  args?: (...params: P) => Record<string, unknown>;
  /** Failures go to the console under this lead-in only; `error` and the field stay as they are. */
  logFailureAs?: string;
  /** The action resolves with the result, or with `failureValue` after a failure. */
  returns?: { failureValue: Ret };
  /** Carries the action's signature for the store's type; never set. */
  readonly signature?: (...params: P) => Promise<Ret>;
}

const load = <P extends unknown[] = [], Ret = void>(row: LoadRow<P, Ret>) => row;

export const loadTable = {
  loadAccounts: load<[includeArchived?: boolean]>({
    command: "get_accounts",
    field: "accounts",
    args: (includeArchived = false) => ({ includeArchived }),
  }),
  loadCategories: load({ command: "get_categories", field: "categories" }),
  loadTags: load({ command: "get_tags", field: "tags" }),
  // Only the rows written since the list the store holds travel (store/transactionChanges.ts).
  loadTransactions: load<[filter?: T.TransactionFilter]>({
    command: "get_transaction_changes",
    field: "transactions",
    fetch: (api, filter = {}) => loadTransactionList(api, filter),
  }),
  loadRecurringRules: load({ command: "get_recurring_rules", field: "recurringRules" }),
  loadMonthSummary: load<[month?: string]>({
    command: "get_month_summary",
    field: "monthSummary",
    // Left out when not given: the back end then takes the current month.
    args: (month) => (month === undefined ? {} : { month }),
  }),
  loadBudgets: load({ command: "get_budgets", field: "budgets" }),
  loadGoals: load({ command: "get_goals", field: "goals", logFailureAs: "Failed to load goals:" }),
  loadBills: load({ command: "get_bills", field: "bills" }),
  checkDueReminders: load<[], T.BillReminder[]>({
    command: "check_and_send_due_reminders",
    field: "billReminders",
    logFailureAs: "Failed to check bill reminders:",
    returns: { failureValue: [] },
  }),
  loadShoppingItems: load({ command: "get_shopping_items", field: "shoppingItems" }),
  loadWarranties: load({ command: "get_warranties", field: "warranties" }),
  loadHoldings: load({ command: "get_holdings", field: "holdings" }),
  loadPortfolioSummary: load({ command: "get_portfolio_summary", field: "portfolioSummary" }),
  loadExchangeRates: load({ command: "get_exchange_rates", field: "exchangeRates" }),
  loadDebts: load({ command: "get_debts", field: "debts" }),
  loadNetWorthSummary: load({ command: "get_net_worth_summary", field: "netWorthSummary" }),
  loadNetWorthHistory: load<[limitDays?: number | null]>({
    command: "get_net_worth_history",
    field: "netWorthHistory",
    args: (limitDays = null) => ({ limitDays }),
  }),
  loadPaymentMethods: load({ command: "get_payment_methods", field: "paymentMethods" }),
  loadBackups: load({ command: "get_backups_list", field: "backups" }),
};

export type LoadName = keyof typeof loadTable;

/** The action signature a table row carries. */
export type SignatureOf<Row> = Row extends { readonly signature?: infer S } ? NonNullable<S> : never;

export type LoadActions = { [K in LoadName]: SignatureOf<(typeof loadTable)[K]> };

/**
 * Every collection, loaded all at once after start-up and unlock, and again after a restore.
 * The backup list is not among them: it is read after a daily backup and by the settings page.
 */
export const COLLECTION_LOADS: readonly LoadName[] = [
  "loadAccounts",
  "loadCategories",
  "loadTags",
  "loadTransactions",
  "loadRecurringRules",
  "loadMonthSummary",
  "loadBudgets",
  "loadGoals",
  "loadBills",
  "checkDueReminders",
  "loadShoppingItems",
  "loadWarranties",
  "loadHoldings",
  "loadPortfolioSummary",
  "loadExchangeRates",
  "loadDebts",
  "loadNetWorthSummary",
  "loadNetWorthHistory",
  "loadPaymentMethods",
];
