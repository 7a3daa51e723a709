import { STORAGE_KEYS, readLocalStorage } from "../format/storage";
import type * as T from "./types";

/** Every data and shell field of the store, in the store's order. */
export interface StoreFields {
  settings: T.AppSettings | null;
  accounts: T.Account[];
  categories: T.Category[];
  transactions: T.Transaction[];
  tags: T.Tag[];
  paymentMethods: T.PaymentMethodItem[];
  recurringRules: T.RecurringRule[];
  monthSummary: T.MonthSummary | null;
  budgets: T.BudgetProgress[];
  goals: T.Goal[];
  bills: T.BillItem[];
  billReminders: T.BillReminder[];
  shoppingItems: T.ShoppingListItem[];
  warranties: T.WarrantyItem[];
  holdings: T.InvestmentHolding[];
  portfolioSummary: T.PortfolioSummary | null;
  exchangeRates: T.ExchangeRateItem[];
  debts: T.DebtItem[];
  netWorthSummary: T.NetWorthSummary | null;
  netWorthHistory: T.NetWorthSnapshotItem[];
  backups: T.BackupFileInfo[];
  /** The collections whose load after start-up, unlock or PIN creation has not answered yet. */
  collectionsArriving: readonly FieldName[];
  /** The latest transactions from a small read, for the dashboard while the whole list is on its way. */
  recentTransactions: T.Transaction[] | null;
  updateInfo: T.AppUpdateInfo | null;
  isCheckingUpdate: boolean;
  isInstallingUpdate: boolean;
  updateInstallSuccess: boolean;
  updateError: string | null;
  dismissUpdateBanner: boolean;
  /** The last update check could not reach the feed; an earlier result is kept meanwhile. */
  updateCheckFailed: boolean;
  isPrivacyMode: boolean;
  isUnlocked: boolean;
  startupError: string | null;
  isLoading: boolean;
  theme: T.Theme;
  error: string | null;
  activeTab: T.PageId;
  /**
   * Counts the changes another program made to the book that this window has noticed (bookWatch.ts). A
   * page that reads something of its own (beyond the store's collections) reads it again when it moves.
   */
  bookChanges: number;
}

export type FieldName = keyof StoreFields;

/** The fields of a new store; only the privacy mode is read from outside (local storage). */
export function initialFields(): StoreFields {
  return {
    settings: null,
    accounts: [],
    categories: [],
    transactions: [],
    tags: [],
    paymentMethods: [],
    recurringRules: [],
    monthSummary: null,
    budgets: [],
    goals: [],
    bills: [],
    billReminders: [],
    shoppingItems: [],
    warranties: [],
    holdings: [],
    portfolioSummary: null,
    exchangeRates: [],
    debts: [],
    netWorthSummary: null,
    netWorthHistory: [],
    backups: [],
    collectionsArriving: [],
    recentTransactions: null,
    updateInfo: null,
    isCheckingUpdate: false,
    isInstallingUpdate: false,
    updateInstallSuccess: false,
    updateError: null,
    dismissUpdateBanner: false,
    updateCheckFailed: false,
    isPrivacyMode: readLocalStorage(STORAGE_KEYS.privacyMode) === "true",
    isUnlocked: false,
    startupError: null,
    isLoading: true,
    theme: "dark",
    error: null,
    activeTab: "dashboard",
    bookChanges: 0,
  };
}

/** The settings shown when the pages run outside the desktop shell. */
export const DEMO_SETTINGS: T.AppSettings = {
  id: 1,
  base_currency: "USD",
  has_pin: false,
  theme: "dark",
  last_backup_at: null,
  last_networth_snapshot_at: null,
  notify_os: false,
  notify_advance_days: 1,
  last_notification_check_at: null,
};
