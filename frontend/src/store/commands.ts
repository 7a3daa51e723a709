// The back end's command table as the pages see it: argument object (camelCase keys) and result.
import type * as T from "./types";

type None = Record<string, never>;
type Cmd<Args, Result> = { args: Args; result: Result };

export interface CommandMap {
  // Application core
  get_startup_status: Cmd<None, string | null>;
  get_app_settings: Cmd<None, T.AppSettings>;
  set_app_theme: Cmd<{ theme: string }, null>;
  set_base_currency: Cmd<{ newCurrency: string }, null>;
  get_exchange_rates: Cmd<None, T.ExchangeRateItem[]>;
  set_exchange_rate: Cmd<{ payload: T.SetExchangeRatePayload }, null>;
  delete_exchange_rate: Cmd<{ id: T.Id }, null>;
  set_initial_pin: Cmd<{ pin: string }, null>;
  verify_pin: Cmd<{ pin: string }, T.PinVerifyResult>;
  change_pin: Cmd<{ payload: T.ChangePinPayload }, null>;
  check_book_changes: Cmd<None, { changed: boolean; replaced: boolean }>;

  // Accounts, transactions and classification
  get_accounts: Cmd<{ includeArchived: boolean }, T.Account[]>;
  create_account: Cmd<{ payload: T.CreateAccountPayload }, T.Account>;
  update_account: Cmd<{ id: T.Id; payload: T.UpdateAccountPayload }, T.Account>;
  archive_account: Cmd<{ id: T.Id; archive: boolean }, null>;
  delete_account: Cmd<{ id: T.Id }, null>;
  get_account_ledger: Cmd<{ accountId: T.Id }, T.AccountLedgerEntry[]>;
  get_categories: Cmd<None, T.Category[]>;
  create_category: Cmd<{ payload: T.CreateCategoryPayload }, T.Category>;
  update_category: Cmd<{ id: T.Id; payload: T.UpdateCategoryPayload }, T.Category>;
  delete_category: Cmd<{ id: T.Id }, null>;
  get_tags: Cmd<None, T.Tag[]>;
  get_transactions: Cmd<{ filter: T.TransactionFilter }, T.Transaction[]>;
  get_transaction_changes: Cmd<{ filter: T.TransactionFilter; since: T.TransactionCursor | null }, T.TransactionChanges>;
  create_transaction: Cmd<{ payload: T.CreateTransactionPayload }, T.Transaction>;
  update_transaction: Cmd<{ id: T.Id; payload: T.UpdateTransactionPayload }, T.Transaction>;
  delete_transaction: Cmd<{ id: T.Id }, null>;
  import_csv_transactions: Cmd<{ payload: T.CsvImportPayload }, T.CsvImportResult>;
  stage_csv_import_rows: Cmd<{ part: T.CsvStagePart }, T.CsvStaged>;
  discard_csv_import: Cmd<{ stagingToken: string }, null>;
  save_export_file: Cmd<{ fileName: string; contents: string }, string>;
  get_payment_methods: Cmd<None, T.PaymentMethodItem[]>;
  create_payment_method: Cmd<{ payload: T.CreatePaymentMethodPayload }, T.Id>;
  update_payment_method: Cmd<{ id: T.Id; payload: T.UpdatePaymentMethodPayload }, null>;
  delete_payment_method: Cmd<{ id: T.Id }, null>;
  apply_regional_payment_presets: Cmd<{ currency: string }, T.PaymentMethodItem[]>;

  // Budgets, bills and recurring rules
  get_budgets: Cmd<None, T.BudgetProgress[]>;
  create_budget: Cmd<{ payload: T.CreateBudgetPayload }, T.BudgetProgress>;
  update_budget: Cmd<{ id: T.Id; payload: T.UpdateBudgetPayload }, T.BudgetProgress>;
  delete_budget: Cmd<{ id: T.Id }, null>;
  get_month_summary: Cmd<{ month?: string | null }, T.MonthSummary>;
  get_bills: Cmd<None, T.BillItem[]>;
  create_bill: Cmd<{ payload: T.CreateBillPayload }, T.BillItem>;
  update_bill: Cmd<{ id: T.Id; payload: T.UpdateBillPayload }, T.BillItem>;
  delete_bill: Cmd<{ id: T.Id }, null>;
  mark_bill_paid: Cmd<{ id: T.Id }, T.Transaction>;
  unmark_bill_paid: Cmd<{ id: T.Id }, null>;
  get_recurring_rules: Cmd<None, T.RecurringRule[]>;
  create_recurring_rule: Cmd<{ payload: T.CreateRecurringRulePayload }, T.RecurringRule>;
  update_recurring_rule: Cmd<{ id: T.Id; payload: T.UpdateRecurringRulePayload }, T.RecurringRule>;
  delete_recurring_rule: Cmd<{ id: T.Id }, null>;
  process_recurring_rules: Cmd<None, number>;
  check_and_send_due_reminders: Cmd<None, T.BillReminder[]>;
  send_os_desktop_notification: Cmd<{ title: string; body: string }, null>;
  update_notification_settings: Cmd<{ payload: T.UpdateNotificationSettingsPayload }, T.AppSettings>;

  // Debts and savings goals
  get_debts: Cmd<None, T.DebtItem[]>;
  create_debt: Cmd<{ payload: T.CreateDebtPayload }, T.Id>;
  update_debt: Cmd<{ id: T.Id; payload: T.UpdateDebtPayload }, null>;
  delete_debt: Cmd<{ id: T.Id }, null>;
  get_debt_transactions: Cmd<{ debtId: T.Id }, T.DebtTransactionItem[]>;
  get_transaction_debt: Cmd<{ transactionId: T.Id }, T.TransactionDebt | null>;
  record_debt_payment: Cmd<{ payload: T.RecordDebtPaymentPayload }, null>;
  draw_debt_funds: Cmd<{ payload: T.DrawDebtFundsPayload }, null>;
  spend_from_debt: Cmd<{ payload: T.SpendFromDebtPayload }, null>;
  get_goals: Cmd<None, T.Goal[]>;
  create_goal: Cmd<{ payload: T.CreateGoalPayload }, T.Goal>;
  update_goal: Cmd<{ id: T.Id; payload: T.UpdateGoalPayload }, T.Goal>;
  delete_goal: Cmd<{ id: T.Id }, null>;
  contribute_to_goal: Cmd<{ payload: T.ContributeGoalPayload }, T.Goal>;

  // Investments, net worth and reports
  get_holdings: Cmd<None, T.InvestmentHolding[]>;
  create_holding: Cmd<{ payload: T.CreateHoldingPayload }, T.Id>;
  update_holding: Cmd<{ id: T.Id; payload: T.UpdateHoldingPayload }, null>;
  archive_holding: Cmd<{ id: T.Id; isArchived: boolean }, null>;
  delete_holding: Cmd<{ id: T.Id }, null>;
  update_holding_price: Cmd<{ payload: T.SinglePriceUpdatePayload }, null>;
  bulk_update_holding_prices: Cmd<{ updates: T.SinglePriceUpdatePayload[] }, null>;
  get_holding_price_history: Cmd<{ holdingId: T.Id }, T.PriceHistoryPoint[]>;
  get_portfolio_summary: Cmd<None, T.PortfolioSummary>;
  get_investment_performance_report: Cmd<None, T.InvestmentPerformanceReport>;
  get_net_worth_summary: Cmd<None, T.NetWorthSummary>;
  get_net_worth_history: Cmd<{ limitDays: number | null }, T.NetWorthSnapshotItem[]>;
  record_net_worth_snapshot: Cmd<{ snapshotDate: string | null }, null>;
  check_and_snapshot_net_worth: Cmd<None, boolean>;
  get_category_spending_report: Cmd<{ filter: T.ReportDateFilter }, T.CategorySpendingReportItem[]>;
  get_income_expense_trend: Cmd<{ filter: T.ReportDateFilter }, T.IncomeExpenseTrendItem[]>;

  // Maintenance and household lists
  create_backup: Cmd<{ customDestFolder: string | null }, string>;
  get_backups_list: Cmd<None, T.BackupFileInfo[]>;
  check_and_run_daily_backup: Cmd<None, string | null>;
  restore_backup: Cmd<{ backupFilePath: string }, null>;
  wipe_all_data: Cmd<None, null>;
  check_app_update: Cmd<None, T.AppUpdateInfo>;
  install_app_update: Cmd<{ downloadUrl: string | null }, string>;
  restart_application: Cmd<None, null>;
  get_shopping_items: Cmd<None, T.ShoppingListItem[]>;
  create_shopping_item: Cmd<{ payload: T.CreateShoppingItemPayload }, T.ShoppingListItem>;
  update_shopping_item: Cmd<{ id: T.Id; payload: T.CreateShoppingItemPayload }, T.ShoppingListItem>;
  toggle_shopping_item: Cmd<{ id: T.Id }, T.ShoppingListItem>;
  delete_shopping_item: Cmd<{ id: T.Id }, null>;
  clear_completed_shopping_items: Cmd<None, null>;
  get_warranties: Cmd<None, T.WarrantyItem[]>;
  create_warranty: Cmd<{ payload: T.CreateWarrantyPayload }, T.WarrantyItem>;
  update_warranty: Cmd<{ id: T.Id; payload: T.UpdateWarrantyPayload }, T.WarrantyItem>;
  delete_warranty: Cmd<{ id: T.Id }, null>;
}

export type CommandName = keyof CommandMap;
export type CommandArgs<C extends CommandName> = CommandMap[C]["args"];
export type CommandResult<C extends CommandName> = CommandMap[C]["result"];
