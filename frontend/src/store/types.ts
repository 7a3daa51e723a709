// Records exchanged with the back end. Field names are the back end's snake_case names; flags are
// the integers 0/1 where the back end sends integers and booleans where it sends booleans.

export type Id = number;
export type Flag = 0 | 1;
export type Theme = "light" | "dark";

export type PageId =
  | "dashboard"
  | "transactions"
  | "accounts"
  | "categories"
  | "budgets"
  | "goals"
  | "bills"
  | "shopping"
  | "warranties"
  | "csv_import"
  | "recurring"
  | "investments"
  | "debts"
  | "calculators"
  | "reports"
  | "settings";

// ---- Application core -------------------------------------------------------------------------

export interface AppSettings {
  id: Id;
  base_currency: string;
  has_pin: boolean;
  theme: string;
  last_backup_at: string | null;
  last_networth_snapshot_at: string | null;
  notify_os: boolean;
  notify_advance_days: number;
  last_notification_check_at: string | null;
}

export interface ExchangeRateItem {
  id: Id;
  from_currency: string;
  to_currency: string;
  rate: number;
  updated_at: string;
}

export interface SetExchangeRatePayload {
  from_currency: string;
  to_currency: string;
  rate: number;
}

export interface PinVerifyResult {
  valid: boolean;
  lockout_seconds: number;
  remaining_attempts: number;
}

export interface ChangePinPayload {
  current_pin: string;
  new_pin: string;
}

// ---- Accounts, transactions and classification ------------------------------------------------

export type AccountType = "bank" | "cash" | "investment" | "credit_card" | "other";
export type TransactionType = "income" | "expense" | "transfer";
export type CategoryKind = "income" | "expense";

export interface Account {
  id: Id;
  name: string;
  type: AccountType;
  currency: string;
  opening_balance: number;
  current_balance: number;
  icon: string | null;
  color: string | null;
  is_archived: Flag;
  created_at: string;
}

export interface CreateAccountPayload {
  name: string;
  type: AccountType;
  currency: string;
  opening_balance: number;
  icon?: string | null;
  color?: string | null;
}

export interface UpdateAccountPayload {
  name: string;
  type: AccountType;
  currency: string;
  icon?: string | null;
  color?: string | null;
}

export type LedgerMovement = "opening" | "income" | "expense" | "transfer_out" | "transfer_in";

export interface AccountLedgerEntry {
  id: Id;
  account_id: Id;
  txn_type: LedgerMovement | string;
  amount: number;
  balance_after: number;
  reference_type: "account" | "transaction" | "debt_draw" | "debt_payment" | string | null;
  reference_id: Id | null;
  txn_date: string;
}

export interface Transaction {
  id: Id;
  account_id: Id;
  account_name: string;
  account_currency: string;
  type: TransactionType;
  category_id: Id | null;
  category_name: string | null;
  category_icon: string | null;
  category_color: string | null;
  transfer_to_account_id: Id | null;
  transfer_to_account_name: string | null;
  transfer_to_account_currency: string | null;
  amount: number;
  base_amount: number;
  exchange_rate_used: number;
  payment_type: string | null;
  txn_date: string;
  note: string | null;
  is_confirmed: Flag;
  recurring_rule_id: Id | null;
  tags: string[];
  created_at: string;
}

/** Where an answer of the transaction list ended: the back end's change journal's epoch and last entry. */
export interface TransactionCursor {
  epoch: number;
  seq: number;
}

/**
 * The rows of the transaction list that changed after a cursor (all of them when `full`), each an array of
 * values in the order of `fields`, and the ids of changed rows the filter no longer admits. A long answer
 * comes with its records made by the bridge as its parts arrived: no `fields`, and `rows` are records.
 */
export type TransactionChanges = {
  epoch: number;
  seq: number;
  full: boolean;
  removed: Id[];
} & (
  | {
      fields: (keyof Transaction)[];
      rows: unknown[][];
      /** Per field index, the texts that field's row values point into. */
      shared?: Record<string, string[]>;
    }
  | { fields?: undefined; rows: Transaction[]; shared?: undefined }
);

export interface Tag {
  id: Id;
  name: string;
}

export interface TransactionFilter {
  account_id?: Id | null;
  category_id?: Id | null;
  tag?: string | null;
  txn_type?: TransactionType | "all" | null;
  start_date?: string | null;
  end_date?: string | null;
  is_confirmed?: boolean | null;
  search_query?: string | null;
}

export interface CreateWarrantyPayload {
  item_name: string;
  purchase_date?: string | null;
  expires_on?: string | null;
  transaction_id?: Id | null;
  notes?: string | null;
}

export interface CreateTransactionPayload {
  account_id: Id;
  type: TransactionType;
  category_id?: Id | null;
  transfer_to_account_id?: Id | null;
  amount: number;
  payment_type?: string | null;
  txn_date: string;
  note?: string | null;
  is_confirmed: boolean;
  tags: string[];
  warranty?: CreateWarrantyPayload | null;
}

export type UpdateTransactionPayload = CreateTransactionPayload;

export interface Category {
  id: Id;
  name: string;
  kind: CategoryKind;
  parent_id: Id | null;
  icon: string | null;
  color: string | null;
}

export interface CreateCategoryPayload {
  name: string;
  kind: CategoryKind;
  parent_id?: Id | null;
  icon?: string | null;
  color?: string | null;
}

export type UpdateCategoryPayload = CreateCategoryPayload;

export interface PaymentMethodItem {
  id: Id;
  name: string;
  type_key: string;
  currency: string | null;
  icon: string;
  color: string;
  is_default: Flag;
  is_active: Flag;
  created_at: string;
}

export interface CreatePaymentMethodPayload {
  name: string;
  type_key?: string | null;
  currency?: string | null;
  icon?: string | null;
  color?: string | null;
  is_default?: number | null;
}

export interface UpdatePaymentMethodPayload extends CreatePaymentMethodPayload {
  is_active: number;
}

export interface CsvParsedRow {
  date: string;
  amount: number;
  txn_type: string;
  category_name?: string | null;
  note?: string | null;
  payment_type?: string | null;
}

export interface CsvImportPayload {
  target_account_id: Id;
  default_category_id?: Id | null;
  rows: CsvParsedRow[];
  /** The rows staged under this token (stage_csv_import_rows) are imported first. */
  staging_token?: string | null;
}

/** One part of a file too large for one call; the first part has no token yet. */
export interface CsvStagePart {
  staging_token: string | null;
  part: number;
  rows: CsvParsedRow[];
}

export interface CsvStaged {
  staging_token: string;
  staged_rows: number;
}

export interface CsvImportResult {
  imported_count: number;
  failed_rows: string[];
}

// ---- Budgets, bills and recurring rules -------------------------------------------------------

export type BudgetPeriod = "weekly" | "monthly" | "custom";

export interface BudgetProgress {
  id: Id;
  name: string;
  amount: number;
  effective_amount: number;
  spent: number;
  remaining: number;
  progress_percent: number;
  period: BudgetPeriod;
  start_date: string;
  end_date: string | null;
  period_start: string;
  period_end: string;
  rollover: boolean;
  is_active: boolean;
  category_ids: Id[];
  category_names: string[];
  days_remaining: number;
  total_days: number;
  projected_spent: number;
  is_pace_warning: boolean;
}

export interface CreateBudgetPayload {
  name: string;
  amount: number;
  period: BudgetPeriod;
  start_date: string;
  end_date?: string | null;
  rollover: boolean;
  category_ids: Id[];
}

export interface UpdateBudgetPayload extends CreateBudgetPayload {
  is_active: boolean;
}

export interface MonthSummary {
  month: string;
  total_income: number;
  total_expense: number;
  net_cashflow: number;
  pending_count: number;
  pending_expense_total: number;
}

export type BillRecurrence = "none" | "monthly" | "yearly";

export interface BillItem {
  id: Id;
  name: string;
  amount: number;
  due_date: string;
  account_id: Id | null;
  account_name: string | null;
  category_id: Id | null;
  category_name: string | null;
  is_paid: Flag;
  recurrence: BillRecurrence | string | null;
  is_overdue: boolean;
  /** The transactions recorded as this bill's payments, oldest first. */
  payment_transaction_ids: Id[];
  /** The currency of the bill's own account, archived or not; null for a bill without one. */
  account_currency: string | null;
}

export interface CreateBillPayload {
  name: string;
  amount: number;
  due_date: string;
  account_id?: Id | null;
  category_id?: Id | null;
  recurrence?: BillRecurrence | null;
}

export interface UpdateBillPayload extends CreateBillPayload {
  is_paid: boolean;
}

export interface BillReminder {
  bill_id: Id;
  bill_name: string;
  amount: number;
  due_date: string;
  account_name: string | null;
  status: "overdue" | "due_today" | "due_tomorrow";
  days_until_due: number;
}

export type RecurringFrequency = "daily" | "weekly" | "monthly" | "yearly";

/**
 * Why processing leaves a stored rule alone, as the back end works it out; null when it posts the rule.
 * A code for the schedule's issues, or for a due rule whose occurrence cannot be posted, the back end's
 * sentence that says why ("the balance of Big would pass the largest amount the program keeps").
 */
export type RecurringRuleIssue = "too_far_behind" | "needs_destination" | (string & {});

export interface RecurringRule {
  id: Id;
  name: string;
  account_id: Id;
  account_name: string;
  type: TransactionType;
  category_id: Id | null;
  category_name: string | null;
  transfer_to_account_id: Id | null;
  transfer_to_account_name: string | null;
  amount: number;
  payment_type: string | null;
  frequency: RecurringFrequency;
  next_due_date: string;
  is_active: Flag;
  note: string | null;
  processing_issue: RecurringRuleIssue | null;
  /** The currency of the rule's account, archived or not; null when the account row is missing. */
  account_currency: string | null;
}

export interface CreateRecurringRulePayload {
  name: string;
  account_id: Id;
  type: TransactionType;
  category_id?: Id | null;
  transfer_to_account_id?: Id | null;
  amount: number;
  payment_type?: string | null;
  frequency: RecurringFrequency;
  next_due_date: string;
  note?: string | null;
}

export interface UpdateRecurringRulePayload extends CreateRecurringRulePayload {
  is_active: boolean;
}

export interface UpdateNotificationSettingsPayload {
  notify_os: boolean;
  notify_advance_days: number;
}

// ---- Debts and savings goals ------------------------------------------------------------------

export interface DebtItem {
  id: Id;
  name: string;
  principal: number;
  current_balance: number;
  total_borrowed: number;
  total_paid: number;
  debt_type: string;
  interest_rate: number;
  due_date: string | null;
  min_payment: number;
  account_id: Id | null;
  notes: string | null;
  is_active: Flag;
}

export interface DebtTransactionItem {
  id: Id;
  debt_id: Id;
  txn_type: "draw" | "payment" | "expense" | string;
  amount: number;
  txn_date: string;
  account_id: Id | null;
  account_name: string | null;
  category_id: Id | null;
  category_name: string | null;
  notes: string | null;
  created_at: string;
}

/** The debt movement that posted a transaction (a draw into its account, or a repayment from it). */
export interface TransactionDebt {
  debt_id: Id;
  debt_name: string;
  txn_type: "draw" | "payment" | string;
}

export interface CreateDebtPayload {
  name: string;
  principal: number;
  initial_draw?: number | null;
  current_balance?: number | null;
  debt_type?: string | null;
  interest_rate: number;
  due_date?: string | null;
  min_payment?: number | null;
  deposit_account_id?: Id | null;
  notes?: string | null;
}

export interface UpdateDebtPayload {
  name: string;
  principal: number;
  current_balance: number;
  total_borrowed?: number | null;
  total_paid?: number | null;
  debt_type?: string | null;
  interest_rate: number;
  due_date?: string | null;
  min_payment?: number | null;
  account_id?: Id | null;
  notes?: string | null;
  is_active: number;
}

export interface RecordDebtPaymentPayload {
  debt_id: Id;
  amount: number;
  txn_date: string;
  account_id?: Id | null;
  notes?: string | null;
}

export type DrawDebtFundsPayload = RecordDebtPaymentPayload;

export interface SpendFromDebtPayload {
  debt_id: Id;
  amount: number;
  txn_date: string;
  category_id?: Id | null;
  notes?: string | null;
}

export interface Goal {
  id: Id;
  name: string;
  target_amount: number;
  current_amount: number;
  target_date: string | null;
  account_id: Id | null;
  color: string;
  icon: string;
  note: string | null;
  is_reached: Flag;
  created_at: string;
  percentage: number;
  remaining_amount: number;
}

export interface CreateGoalPayload {
  name: string;
  target_amount: number;
  current_amount?: number | null;
  target_date?: string | null;
  account_id?: Id | null;
  color?: string | null;
  icon?: string | null;
  note?: string | null;
}

export interface UpdateGoalPayload extends CreateGoalPayload {
  current_amount: number;
  is_reached: number;
}

export interface ContributeGoalPayload {
  goal_id: Id;
  amount: number;
  note?: string | null;
}

// ---- Investments, net worth and reports -------------------------------------------------------

export interface InvestmentHolding {
  id: Id;
  account_id: Id;
  account_name: string;
  asset_type: string;
  symbol: string;
  name: string | null;
  quantity: number;
  avg_buy_price: number;
  currency: string;
  last_price: number;
  last_price_updated_at: string;
  notes: string | null;
  is_archived: Flag;
  invested_value: number;
  current_value: number;
  unrealized_pnl: number;
  unrealized_pnl_percent: number;
  base_currency: string;
  exchange_rate_used: number;
  base_invested_value: number;
  base_current_value: number;
  base_unrealized_pnl: number;
  days_since_update: number;
}

export interface CreateHoldingPayload {
  account_id: Id;
  asset_type: string;
  symbol: string;
  name?: string | null;
  quantity: number;
  avg_buy_price: number;
  currency: string;
  last_price: number;
  notes?: string | null;
}

export interface UpdateHoldingPayload {
  asset_type: string;
  symbol: string;
  name?: string | null;
  quantity: number;
  avg_buy_price: number;
  currency: string;
  notes?: string | null;
}

export interface SinglePriceUpdatePayload {
  holding_id: Id;
  price: number;
}

export interface PriceHistoryPoint {
  id: Id;
  holding_id: Id;
  price: number;
  recorded_at: string;
}

export interface PortfolioSummary {
  total_invested_base: number;
  total_current_value_base: number;
  total_unrealized_pnl_base: number;
  total_unrealized_pnl_percent: number;
  holdings_count: number;
}

export interface HoldingPerformanceItem {
  id: Id;
  symbol: string;
  name: string | null;
  asset_type: string;
  account_name: string;
  quantity: number;
  avg_buy_price: number;
  last_price: number;
  currency: string;
  cost_basis_base: number;
  current_value_base: number;
  unrealized_pnl_base: number;
  pnl_percent: number;
}

export interface InvestmentPerformanceReport {
  total_cost_basis: number;
  total_current_value: number;
  total_unrealized_pnl: number;
  total_pnl_percent: number;
  holdings: HoldingPerformanceItem[];
}

export interface NetWorthSummary {
  base_currency: string;
  total_bank: number;
  total_cash: number;
  total_investments: number;
  total_other_accounts: number;
  total_accounts: number;
  total_debts: number;
  net_worth: number;
}

export interface NetWorthSnapshotItem {
  id: Id;
  snapshot_date: string;
  total_accounts: number;
  total_investments: number;
  total_debts: number;
  net_worth: number;
}

export interface ReportDateFilter {
  start_date?: string | null;
  end_date?: string | null;
  group_by?: "day" | "month" | string | null;
  account_id?: Id | null;
}

export interface CategorySpendingReportItem {
  category_id: Id | null;
  category_name: string;
  icon: string | null;
  color: string | null;
  total_spent: number;
  percentage: number;
  transaction_count: number;
}

export interface IncomeExpenseTrendItem {
  period: string;
  income: number;
  expense: number;
  net: number;
}

// ---- Maintenance and household lists ----------------------------------------------------------

export interface BackupFileInfo {
  filename: string;
  file_path: string;
  size_bytes: number;
  created_at: string;
}

export interface AppUpdateInfo {
  has_update: boolean;
  current_version: string;
  latest_version: string;
  release_notes: string;
  published_at: string;
  download_url: string;
  install_mode: "in_app" | "none" | string;
}

export interface ShoppingListItem {
  id: Id;
  name: string;
  is_checked: Flag;
  note: string | null;
  created_at: string;
}

export interface CreateShoppingItemPayload {
  name: string;
  note?: string | null;
}

export interface WarrantyItem {
  id: Id;
  item_name: string;
  purchase_date: string | null;
  expires_on: string | null;
  transaction_id: Id | null;
  notes: string | null;
  days_remaining: number | null;
  is_expiring_soon: boolean;
  is_expired: boolean;
}

export interface UpdateWarrantyPayload {
  item_name: string;
  purchase_date?: string | null;
  expires_on?: string | null;
  notes?: string | null;
}
