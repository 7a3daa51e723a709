import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { actionTable } from "./actionTable";
import { createAppStore } from "./useAppStore";

// action, command, argument keys, commands re-loaded after success ("" for none).
const EXPECTED: Array<[string, string, string, string]> = [
  ["setExchangeRate", "set_exchange_rate", "payload", "get_exchange_rates get_holdings get_portfolio_summary get_net_worth_summary get_transaction_changes get_month_summary"],
  ["deleteExchangeRate", "delete_exchange_rate", "id", "get_exchange_rates get_holdings get_portfolio_summary get_net_worth_summary"],
  ["changePin", "change_pin", "payload", ""],
  // Accounts, transactions and classification
  ["createAccount", "create_account", "payload", "get_accounts get_net_worth_summary"],
  ["updateAccount", "update_account", "id payload", "get_accounts get_net_worth_summary"],
  ["archiveAccount", "archive_account", "id archive", "get_accounts get_net_worth_summary"],
  ["deleteAccount", "delete_account", "id", "get_accounts get_net_worth_summary"],
  ["fetchLedger", "get_account_ledger", "accountId", ""],
  ["createCategory", "create_category", "payload", "get_categories"],
  ["updateCategory", "update_category", "id payload", "get_categories"],
  ["deleteCategory", "delete_category", "id", "get_categories"],
  ["createTransaction", "create_transaction", "payload", "get_accounts get_transaction_changes get_tags get_month_summary get_budgets get_warranties get_net_worth_summary"],
  ["updateTransaction", "update_transaction", "id payload", "get_accounts get_transaction_changes get_tags get_month_summary get_budgets get_warranties get_net_worth_summary"],
  ["deleteTransaction", "delete_transaction", "id", "get_accounts get_transaction_changes get_month_summary get_budgets get_warranties get_net_worth_summary get_bills check_and_send_due_reminders get_debts"],
  ["importCsvTransactions", "import_csv_transactions", "payload", "get_accounts get_transaction_changes get_categories get_month_summary get_budgets get_net_worth_summary"],
  ["createPaymentMethod", "create_payment_method", "payload", "get_payment_methods"],
  ["updatePaymentMethod", "update_payment_method", "id payload", "get_payment_methods"],
  ["deletePaymentMethod", "delete_payment_method", "id", "get_payment_methods"],
  ["applyRegionalPaymentPresets", "apply_regional_payment_presets", "currency", ""],
  // Budgets, bills and recurring rules
  ["createRecurringRule", "create_recurring_rule", "payload", "get_recurring_rules"],
  ["updateRecurringRule", "update_recurring_rule", "id payload", "get_recurring_rules"],
  ["deleteRecurringRule", "delete_recurring_rule", "id", "get_recurring_rules"],
  ["createBudget", "create_budget", "payload", "get_budgets"],
  ["updateBudget", "update_budget", "id payload", "get_budgets"],
  ["deleteBudget", "delete_budget", "id", "get_budgets"],
  ["createBill", "create_bill", "payload", "get_bills check_and_send_due_reminders"],
  ["updateBill", "update_bill", "id payload", "get_bills check_and_send_due_reminders"],
  ["deleteBill", "delete_bill", "id", "get_bills check_and_send_due_reminders get_accounts get_transaction_changes get_month_summary get_net_worth_summary get_budgets"],
  ["markBillPaid", "mark_bill_paid", "id", "get_bills check_and_send_due_reminders get_accounts get_transaction_changes get_month_summary get_budgets get_net_worth_summary"],
  ["unmarkBillPaid", "unmark_bill_paid", "id", "get_bills check_and_send_due_reminders get_accounts get_transaction_changes get_month_summary get_budgets get_net_worth_summary"],
  ["updateNotificationSettings", "update_notification_settings", "payload", "check_and_send_due_reminders"],
  ["sendOsDesktopNotification", "send_os_desktop_notification", "title body", ""],
  // Debts and savings goals
  ["createGoal", "create_goal", "payload", "get_goals"],
  ["updateGoal", "update_goal", "id payload", "get_goals"],
  ["deleteGoal", "delete_goal", "id", "get_goals"],
  ["contributeGoal", "contribute_to_goal", "payload", "get_goals"],
  ["createDebt", "create_debt", "payload", "get_debts get_accounts get_transaction_changes get_net_worth_summary get_month_summary"],
  ["updateDebt", "update_debt", "id payload", "get_debts get_net_worth_summary"],
  ["deleteDebt", "delete_debt", "id", "get_debts get_net_worth_summary"],
  ["getDebtTransactions", "get_debt_transactions", "debtId", ""],
  ["getTransactionDebt", "get_transaction_debt", "transactionId", ""],
  ["recordDebtPayment", "record_debt_payment", "payload", "get_debts get_accounts get_transaction_changes get_net_worth_summary get_month_summary"],
  ["drawDebtFunds", "draw_debt_funds", "payload", "get_debts get_accounts get_transaction_changes get_net_worth_summary get_month_summary"],
  ["spendFromDebt", "spend_from_debt", "payload", "get_debts get_net_worth_summary"],
  // Investments, net worth and reports
  ["createHolding", "create_holding", "payload", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["updateHolding", "update_holding", "id payload", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["archiveHolding", "archive_holding", "id isArchived", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["deleteHolding", "delete_holding", "id", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["updateHoldingPrice", "update_holding_price", "payload", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["bulkUpdateHoldingPrices", "bulk_update_holding_prices", "updates", "get_holdings get_portfolio_summary get_net_worth_summary"],
  ["fetchHoldingPriceHistory", "get_holding_price_history", "holdingId", ""],
  ["recordNetWorthSnapshot", "record_net_worth_snapshot", "snapshotDate", "get_net_worth_summary get_net_worth_history"],
  ["fetchCategorySpendingReport", "get_category_spending_report", "filter", ""],
  ["fetchIncomeExpenseTrend", "get_income_expense_trend", "filter", ""],
  ["fetchInvestmentPerformanceReport", "get_investment_performance_report", "", ""],
  // Maintenance and household lists
  ["createShoppingItem", "create_shopping_item", "payload", "get_shopping_items"],
  ["updateShoppingItem", "update_shopping_item", "id payload", "get_shopping_items"],
  ["toggleShoppingItem", "toggle_shopping_item", "id", "get_shopping_items"],
  ["deleteShoppingItem", "delete_shopping_item", "id", "get_shopping_items"],
  ["clearCompletedShoppingItems", "clear_completed_shopping_items", "", "get_shopping_items"],
  ["createWarranty", "create_warranty", "payload", "get_warranties"],
  ["updateWarranty", "update_warranty", "id payload", "get_warranties"],
  ["deleteWarranty", "delete_warranty", "id", "get_warranties"],
  ["createBackup", "create_backup", "customDestFolder", "get_backups_list get_app_settings"],
  ["restoreBackup", "restore_backup", "backupFilePath", "get_app_settings get_accounts get_categories get_tags get_transaction_changes get_recurring_rules get_month_summary get_budgets get_goals get_bills check_and_send_due_reminders get_shopping_items get_warranties get_holdings get_portfolio_summary get_exchange_rates get_debts get_net_worth_summary get_net_worth_history get_payment_methods get_backups_list"],
];

const words = (text: string) => (text ? text.split(" ") : []);
const sampleFor = (key: string) => ({ sample: key });
type AnyAction = (...params: unknown[]) => Promise<unknown>;

beforeEach(() => localStorage.clear());
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("feature actions", () => {
  it("cover every row of the table and nothing else", () => {
    expect(Object.keys(actionTable).sort()).toEqual(EXPECTED.map(([name]) => name).sort());
  });

  it.each(EXPECTED)("%s calls %s with [%s] and re-loads [%s]", async (name, command, keys, reloads) => {
    // One imported row is enough to re-load what an import changes.
    const bridge = installFakeBridge({ import_csv_transactions: { imported_count: 1, failed_rows: [] } });
    const store = createAppStore();
    const params = words(keys).map(sampleFor);
    await (store.getState()[name as keyof typeof actionTable] as AnyAction)(...params);
    await flush();
    expect(bridge.calls[0]).toEqual({
      cmd: command,
      args: Object.fromEntries(words(keys).map((key) => [key, sampleFor(key)])),
    });
    expect(bridge.commands().slice(1).sort()).toEqual(words(reloads).sort());
  });
});

describe("feature actions with rules of their own", () => {
  it("archiving or deleting an account re-loads the archived accounts too", async () => {
    const bridge = installFakeBridge();
    const store = createAppStore().getState();
    await store.archiveAccount(3, true);
    await store.deleteAccount(3);
    const accountLoads = bridge.calls.filter((call) => call.cmd === "get_accounts").map((call) => call.args);
    expect(accountLoads).toEqual([{ includeArchived: true }, { includeArchived: true }]);
  });

  it("send null or an empty filter for optional arguments left out", async () => {
    const bridge = installFakeBridge();
    const store = createAppStore().getState();
    await store.recordNetWorthSnapshot();
    await store.createBackup();
    await store.fetchCategorySpendingReport();
    await store.fetchIncomeExpenseTrend(null);
    const first = (cmd: string) => bridge.calls.find((call) => call.cmd === cmd)?.args;
    expect(first("record_net_worth_snapshot")).toEqual({ snapshotDate: null });
    expect(first("create_backup")).toEqual({ customDestFolder: null });
    expect(first("get_category_spending_report")).toEqual({ filter: {} });
    expect(first("get_income_expense_trend")).toEqual({ filter: {} });
  });

  it("a CSV import that imported nothing re-loads nothing and still returns its failed rows", async () => {
    const result = { imported_count: 0, failed_rows: ["Row 2: amount must be greater than zero"] };
    const bridge = installFakeBridge({ import_csv_transactions: result });
    const store = createAppStore();
    await expect(store.getState().importCsvTransactions({} as never)).resolves.toEqual(result);
    expect(bridge.commands()).toEqual(["import_csv_transactions"]);
  });

  it("regional presets replace the payment methods with the command's list", async () => {
    const presets = [{ id: 1, name: "UPI" }];
    installFakeBridge({ apply_regional_payment_presets: presets });
    const store = createAppStore();
    await expect(store.getState().applyRegionalPaymentPresets("INR")).resolves.toBeUndefined();
    expect(store.getState().paymentMethods).toEqual(presets);
  });

  it("notification settings are stored before the reminders are checked again", async () => {
    const stored = { ...TEST_SETTINGS, notify_os: false, notify_advance_days: 3 };
    const bridge = installFakeBridge({ update_notification_settings: stored });
    bridge.hold("check_and_send_due_reminders");
    const store = createAppStore();
    const action = store.getState().updateNotificationSettings({ notify_os: false, notify_advance_days: 3 });
    await flush();
    expect(store.getState().settings).toEqual(stored);
    bridge.release();
    await expect(action).resolves.toEqual(stored);
  });

  it("a backup re-reads the list, then the settings, and keeps its success when the settings fail", async () => {
    const bridge = installFakeBridge({
      create_backup: "/data/backups/manual.db",
      get_app_settings: () => {
        throw "database is locked";
      },
    });
    const store = createAppStore();
    await expect(store.getState().createBackup()).resolves.toBe("/data/backups/manual.db");
    expect(bridge.commands()).toEqual(["create_backup", "get_backups_list", "get_app_settings"]);
    expect(store.getState().error).toBe("database is locked");
  });

  it("a restore re-reads the settings and the restored collections, or nothing when it fails", async () => {
    const restored = { ...TEST_SETTINGS, base_currency: "EUR" };
    installFakeBridge({
      get_app_settings: restored,
      get_goals: [{ id: 9 }],
      get_payment_methods: [{ id: 4 }],
      check_and_send_due_reminders: [{ bill_id: 2 }],
    });
    const store = createAppStore();
    await store.getState().restoreBackup("/data/backups/old.db");
    expect(store.getState()).toMatchObject({
      settings: restored, goals: [{ id: 9 }], paymentMethods: [{ id: 4 }], billReminders: [{ bill_id: 2 }],
    });

    const failing = installFakeBridge({
      restore_backup: () => {
        throw "Selected file is not a valid SQLite database";
      },
    });
    await expect(store.getState().restoreBackup("/tmp/x")).rejects.toThrow("Selected file is not a valid SQLite database");
    expect(failing.commands()).toEqual(["restore_backup"]);
  });

  it("a restore whose settings cannot be read afterwards fails and re-reads nothing else", async () => {
    const bridge = installFakeBridge({
      get_app_settings: () => {
        throw "no such table: app_settings";
      },
    });
    const store = createAppStore();
    await expect(store.getState().restoreBackup("/data/backups/old.db")).rejects.toThrow("no such table: app_settings");
    expect(bridge.commands()).toEqual(["restore_backup", "get_app_settings"]);
    expect(store.getState().error).toBe("no such table: app_settings");
  });
});
