// The store's change and fetch actions, one row each: the command, the argument keys that the
// action's parameters fill in order, and the collections re-loaded after success.
//
// A row follows the change pattern unless it says otherwise: call the command; on success start
// every re-load at once and wait for all of them, then resolve with the command's result; on
// failure record the message in `error`, re-load nothing and reject with a new Error carrying it.
// A row without re-loads is a fetch. Add a feature's rows to its group (or a new group) below;
// the store's action types follow from the rows.
import type { StoreAccess } from "./access";
import type { CommandName } from "./commands";
import type { FieldName } from "./fields";
import { errorMessage } from "./invoke";
import { reloadReplacedBook } from "./bookWatch";
import { type LoadName, type SignatureOf } from "./loadTable";
import type * as T from "./types";

/** A load by name (with its defaults), a load with arguments, or a step of its own. */
export type Reload = LoadName | readonly [LoadName, ...unknown[]] | ((api: StoreAccess) => Promise<void>);

export interface ActionRow<P extends unknown[] = unknown[], R = unknown> {
  command: CommandName;
  /** camelCase argument keys, filled from the action's parameters in order. */
  args?: readonly string[];
  /** Sent for a key whose parameter the caller leaves out (or gives as null). */
  defaults?: Readonly<Record<string, unknown>>;
  reloads?: readonly Reload[];
  /** Re-load only when the result says something changed. */
  reloadWhen?: (result: R) => boolean;
  /** Run the re-loads one after the other instead of all at once. */
  sequential?: boolean;
  /** Set this field to the command's result before the re-loads run. */
  storeResultIn?: FieldName;
  /** A step that must succeed too, run before the re-loads; its failure fails the action. */
  afterSuccess?: (api: StoreAccess) => Promise<void>;
  /** The action resolves with nothing even though the command returns a value. */
  returnsNothing?: boolean;
  /** The action never rejects: it resolves with `value`, logging and/or recording the failure. */
  softFailure?: { log?: string; recordError?: boolean; value: unknown };
  /** Carries the action's signature for the store's type; never set. */
  readonly signature?: (...params: P) => Promise<R>;
}

const row = <P extends unknown[], R = void>(r: ActionRow<P, R>) => r;

// Settings are re-read after a backup because the backup stamps its time into them; like any
// re-load, a failure here is recorded and does not undo the backup's success.
const rereadSettings = async ({ set, session }: StoreAccess) => {
  try {
    set({ settings: await session.calls.invoke("get_app_settings") });
  } catch (err) {
    set({ error: errorMessage(err) });
  }
};

const TRANSACTION_RELOADS: readonly Reload[] = [
  "loadAccounts", "loadTransactions", "loadTags", "loadMonthSummary", "loadBudgets", "loadWarranties",
  "loadNetWorthSummary",
];
const BILL_PAYMENT_RELOADS: readonly Reload[] = [
  "loadBills", "checkDueReminders", "loadAccounts", "loadTransactions", "loadMonthSummary", "loadBudgets",
  "loadNetWorthSummary",
];
const DEBT_MOVEMENT_RELOADS: readonly Reload[] = [
  "loadDebts", "loadAccounts", "loadTransactions", "loadNetWorthSummary", "loadMonthSummary",
];
const HOLDING_RELOADS: readonly Reload[] = ["loadHoldings", "loadPortfolioSummary", "loadNetWorthSummary"];

const coreRows = {
  setExchangeRate: row<[payload: T.SetExchangeRatePayload]>({
    command: "set_exchange_rate", args: ["payload"],
    reloads: ["loadExchangeRates", "loadHoldings", "loadPortfolioSummary", "loadNetWorthSummary", "loadTransactions", "loadMonthSummary"],
  }),
  deleteExchangeRate: row<[id: T.Id]>({
    command: "delete_exchange_rate", args: ["id"],
    reloads: ["loadExchangeRates", "loadHoldings", "loadPortfolioSummary", "loadNetWorthSummary"],
  }),
  changePin: row<[payload: T.ChangePinPayload]>({ command: "change_pin", args: ["payload"] }),
};

const accountRows = {
  createAccount: row<[payload: T.CreateAccountPayload], T.Account>({
    command: "create_account", args: ["payload"], reloads: ["loadAccounts", "loadNetWorthSummary"],
  }),
  updateAccount: row<[id: T.Id, payload: T.UpdateAccountPayload], T.Account>({
    command: "update_account", args: ["id", "payload"], reloads: ["loadAccounts", "loadNetWorthSummary"],
  }),
  // Archived accounts stay in the list so the page can show what was just archived.
  archiveAccount: row<[id: T.Id, archive: boolean]>({
    command: "archive_account", args: ["id", "archive"], reloads: [["loadAccounts", true], "loadNetWorthSummary"],
  }),
  deleteAccount: row<[id: T.Id]>({
    command: "delete_account", args: ["id"], reloads: [["loadAccounts", true], "loadNetWorthSummary"],
  }),
  fetchLedger: row<[accountId: T.Id], T.AccountLedgerEntry[]>({ command: "get_account_ledger", args: ["accountId"] }),
  createCategory: row<[payload: T.CreateCategoryPayload], T.Category>({
    command: "create_category", args: ["payload"], reloads: ["loadCategories"],
  }),
  updateCategory: row<[id: T.Id, payload: T.UpdateCategoryPayload], T.Category>({
    command: "update_category", args: ["id", "payload"], reloads: ["loadCategories"],
  }),
  deleteCategory: row<[id: T.Id]>({ command: "delete_category", args: ["id"], reloads: ["loadCategories"] }),
  createTransaction: row<[payload: T.CreateTransactionPayload], T.Transaction>({
    command: "create_transaction", args: ["payload"], reloads: TRANSACTION_RELOADS,
  }),
  updateTransaction: row<[id: T.Id, payload: T.UpdateTransactionPayload], T.Transaction>({
    command: "update_transaction", args: ["id", "payload"], reloads: TRANSACTION_RELOADS,
  }),
  // A deletion adds no tags, so the tag list is left alone; the deleted row may have been a bill's
  // payment, which leaves that bill unpaid again.
  deleteTransaction: row<[id: T.Id]>({
    command: "delete_transaction", args: ["id"],
    reloads: [
      ...TRANSACTION_RELOADS.filter((reload) => reload !== "loadTags"), "loadBills", "checkDueReminders", "loadDebts",
    ],
  }),
  importCsvTransactions: row<[payload: T.CsvImportPayload], T.CsvImportResult>({
    command: "import_csv_transactions", args: ["payload"],
    reloads: ["loadAccounts", "loadTransactions", "loadCategories", "loadMonthSummary", "loadBudgets", "loadNetWorthSummary"],
    reloadWhen: (result) => result.imported_count > 0,
  }),
  createPaymentMethod: row<[payload: T.CreatePaymentMethodPayload], T.Id>({
    command: "create_payment_method", args: ["payload"], reloads: ["loadPaymentMethods"],
  }),
  updatePaymentMethod: row<[id: T.Id, payload: T.UpdatePaymentMethodPayload]>({
    command: "update_payment_method", args: ["id", "payload"], reloads: ["loadPaymentMethods"],
  }),
  deletePaymentMethod: row<[id: T.Id]>({
    command: "delete_payment_method", args: ["id"], reloads: ["loadPaymentMethods"],
  }),
  // The command answers with the whole resulting list, so no separate load is needed.
  applyRegionalPaymentPresets: row<[currency: string]>({
    command: "apply_regional_payment_presets", args: ["currency"], storeResultIn: "paymentMethods",
    returnsNothing: true,
  }),
};

const planningRows = {
  createRecurringRule: row<[payload: T.CreateRecurringRulePayload], T.RecurringRule>({
    command: "create_recurring_rule", args: ["payload"], reloads: ["loadRecurringRules"],
  }),
  updateRecurringRule: row<[id: T.Id, payload: T.UpdateRecurringRulePayload], T.RecurringRule>({
    command: "update_recurring_rule", args: ["id", "payload"], reloads: ["loadRecurringRules"],
  }),
  deleteRecurringRule: row<[id: T.Id]>({
    command: "delete_recurring_rule", args: ["id"], reloads: ["loadRecurringRules"],
  }),
  createBudget: row<[payload: T.CreateBudgetPayload], T.BudgetProgress>({
    command: "create_budget", args: ["payload"], reloads: ["loadBudgets"],
  }),
  updateBudget: row<[id: T.Id, payload: T.UpdateBudgetPayload], T.BudgetProgress>({
    command: "update_budget", args: ["id", "payload"], reloads: ["loadBudgets"],
  }),
  deleteBudget: row<[id: T.Id]>({ command: "delete_budget", args: ["id"], reloads: ["loadBudgets"] }),
  createBill: row<[payload: T.CreateBillPayload], T.BillItem>({
    command: "create_bill", args: ["payload"], reloads: ["loadBills", "checkDueReminders"],
  }),
  updateBill: row<[id: T.Id, payload: T.UpdateBillPayload], T.BillItem>({
    command: "update_bill", args: ["id", "payload"], reloads: ["loadBills", "checkDueReminders"],
  }),
  // Deleting a bill removes the payment it posted, so balances, the month and budget spending move too.
  deleteBill: row<[id: T.Id]>({
    command: "delete_bill", args: ["id"],
    reloads: [
      "loadBills", "checkDueReminders", "loadAccounts", "loadTransactions", "loadMonthSummary", "loadNetWorthSummary",
      "loadBudgets",
    ],
  }),
  markBillPaid: row<[id: T.Id], T.Transaction>({
    command: "mark_bill_paid", args: ["id"], reloads: BILL_PAYMENT_RELOADS,
  }),
  unmarkBillPaid: row<[id: T.Id]>({ command: "unmark_bill_paid", args: ["id"], reloads: BILL_PAYMENT_RELOADS }),
  updateNotificationSettings: row<[payload: T.UpdateNotificationSettingsPayload], T.AppSettings>({
    command: "update_notification_settings", args: ["payload"], storeResultIn: "settings",
    reloads: ["checkDueReminders"],
  }),
  sendOsDesktopNotification: row<[title: string, body: string], null | false>({
    command: "send_os_desktop_notification", args: ["title", "body"],
    softFailure: { log: "Failed to send OS notification:", value: false },
  }),
};

const debtAndGoalRows = {
  createGoal: row<[payload: T.CreateGoalPayload], T.Goal>({ command: "create_goal", args: ["payload"], reloads: ["loadGoals"] }),
  updateGoal: row<[id: T.Id, payload: T.UpdateGoalPayload], T.Goal>({
    command: "update_goal", args: ["id", "payload"], reloads: ["loadGoals"],
  }),
  deleteGoal: row<[id: T.Id]>({ command: "delete_goal", args: ["id"], reloads: ["loadGoals"] }),
  contributeGoal: row<[payload: T.ContributeGoalPayload], T.Goal>({
    command: "contribute_to_goal", args: ["payload"], reloads: ["loadGoals"],
  }),
  createDebt: row<[payload: T.CreateDebtPayload], T.Id>({
    command: "create_debt", args: ["payload"], reloads: DEBT_MOVEMENT_RELOADS,
  }),
  updateDebt: row<[id: T.Id, payload: T.UpdateDebtPayload]>({
    command: "update_debt", args: ["id", "payload"], reloads: ["loadDebts", "loadNetWorthSummary"],
  }),
  deleteDebt: row<[id: T.Id]>({ command: "delete_debt", args: ["id"], reloads: ["loadDebts", "loadNetWorthSummary"] }),
  getDebtTransactions: row<[debtId: T.Id], T.DebtTransactionItem[]>({
    command: "get_debt_transactions", args: ["debtId"], softFailure: { recordError: true, value: [] },
  }),
  // The debt movement that posted a transaction, for the question before it is deleted; null when none
  // did, or when the answer cannot be had (the question is then asked without it).
  getTransactionDebt: row<[transactionId: T.Id], T.TransactionDebt | null>({
    command: "get_transaction_debt", args: ["transactionId"],
    softFailure: { log: "Failed to read the debt of a transaction:", value: null },
  }),
  recordDebtPayment: row<[payload: T.RecordDebtPaymentPayload]>({
    command: "record_debt_payment", args: ["payload"], reloads: DEBT_MOVEMENT_RELOADS,
  }),
  drawDebtFunds: row<[payload: T.DrawDebtFundsPayload]>({
    command: "draw_debt_funds", args: ["payload"], reloads: DEBT_MOVEMENT_RELOADS,
  }),
  // Spending on a credit line moves no account.
  spendFromDebt: row<[payload: T.SpendFromDebtPayload]>({
    command: "spend_from_debt", args: ["payload"], reloads: ["loadDebts", "loadNetWorthSummary"],
  }),
};

const investmentRows = {
  createHolding: row<[payload: T.CreateHoldingPayload], T.Id>({
    command: "create_holding", args: ["payload"], reloads: HOLDING_RELOADS,
  }),
  updateHolding: row<[id: T.Id, payload: T.UpdateHoldingPayload]>({
    command: "update_holding", args: ["id", "payload"], reloads: HOLDING_RELOADS,
  }),
  archiveHolding: row<[id: T.Id, isArchived: boolean]>({
    command: "archive_holding", args: ["id", "isArchived"], reloads: HOLDING_RELOADS,
  }),
  deleteHolding: row<[id: T.Id]>({ command: "delete_holding", args: ["id"], reloads: HOLDING_RELOADS }),
  updateHoldingPrice: row<[payload: T.SinglePriceUpdatePayload]>({
    command: "update_holding_price", args: ["payload"], reloads: HOLDING_RELOADS,
  }),
  bulkUpdateHoldingPrices: row<[updates: T.SinglePriceUpdatePayload[]]>({
    command: "bulk_update_holding_prices", args: ["updates"], reloads: HOLDING_RELOADS,
  }),
  fetchHoldingPriceHistory: row<[holdingId: T.Id], T.PriceHistoryPoint[]>({
    command: "get_holding_price_history", args: ["holdingId"],
  }),
  recordNetWorthSnapshot: row<[snapshotDate?: string | null]>({
    command: "record_net_worth_snapshot", args: ["snapshotDate"], defaults: { snapshotDate: null },
    reloads: ["loadNetWorthSummary", "loadNetWorthHistory"],
  }),
  // The report commands require a filter object (all of its fields optional); a null filter would
  // be refused, so "no filter" is sent as an empty one.
  fetchCategorySpendingReport: row<[filter?: T.ReportDateFilter | null], T.CategorySpendingReportItem[]>({
    command: "get_category_spending_report", args: ["filter"], defaults: { filter: {} },
  }),
  fetchIncomeExpenseTrend: row<[filter?: T.ReportDateFilter | null], T.IncomeExpenseTrendItem[]>({
    command: "get_income_expense_trend", args: ["filter"], defaults: { filter: {} },
  }),
  fetchInvestmentPerformanceReport: row<[], T.InvestmentPerformanceReport>({
    command: "get_investment_performance_report",
  }),
};

const maintenanceRows = {
  createShoppingItem: row<[payload: T.CreateShoppingItemPayload], T.ShoppingListItem>({
    command: "create_shopping_item", args: ["payload"], reloads: ["loadShoppingItems"],
  }),
  updateShoppingItem: row<[id: T.Id, payload: T.CreateShoppingItemPayload], T.ShoppingListItem>({
    command: "update_shopping_item", args: ["id", "payload"], reloads: ["loadShoppingItems"],
  }),
  toggleShoppingItem: row<[id: T.Id], T.ShoppingListItem>({
    command: "toggle_shopping_item", args: ["id"], reloads: ["loadShoppingItems"],
  }),
  deleteShoppingItem: row<[id: T.Id]>({ command: "delete_shopping_item", args: ["id"], reloads: ["loadShoppingItems"] }),
  clearCompletedShoppingItems: row<[]>({ command: "clear_completed_shopping_items", reloads: ["loadShoppingItems"] }),
  createWarranty: row<[payload: T.CreateWarrantyPayload], T.WarrantyItem>({
    command: "create_warranty", args: ["payload"], reloads: ["loadWarranties"],
  }),
  updateWarranty: row<[id: T.Id, payload: T.UpdateWarrantyPayload], T.WarrantyItem>({
    command: "update_warranty", args: ["id", "payload"], reloads: ["loadWarranties"],
  }),
  deleteWarranty: row<[id: T.Id]>({ command: "delete_warranty", args: ["id"], reloads: ["loadWarranties"] }),
  createBackup: row<[customDestFolder?: string | null], string>({
    command: "create_backup", args: ["customDestFolder"], defaults: { customDestFolder: null },
    sequential: true, reloads: ["loadBackups", rereadSettings],
  }),
  // After a restore every collection belongs to another database: re-read the settings (which
  // must succeed); a restored book with a PIN locks the window, otherwise everything the start-up load
  // reads is read again, and the backup list with it. The start-up maintenance steps (recurring rules,
  // snapshot, daily backup) are not run. Other windows on the book do the same (bookWatch.ts).
  restoreBackup: row<[backupFilePath: string]>({
    command: "restore_backup", args: ["backupFilePath"],
    afterSuccess: async ({ set, session }) => set({ settings: await session.calls.invoke("get_app_settings") }),
    reloads: [reloadReplacedBook],
  }),
};

export const actionTable = {
  ...coreRows,
  ...accountRows,
  ...planningRows,
  ...debtAndGoalRows,
  ...investmentRows,
  ...maintenanceRows,
};

export type ActionName = keyof typeof actionTable;

export type TableActions = { [K in ActionName]: SignatureOf<(typeof actionTable)[K]> };
