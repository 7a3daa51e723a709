// Start-up, unlock, PIN, wipe, theme, currency, privacy, navigation and update-state actions.
import {
  FORMAT_CHANGED_EVENT,
  STORAGE_KEYS,
  applyCurrencyNumberFormat,
  readLocalStorage,
  writeLocalStorage,
} from "../format";
import type { StoreFields } from "./fields";
import { DEMO_SETTINGS } from "./fields";
import type { StoreAccess } from "./access";
import { errorMessage, hasBridge } from "./invoke";
import { loadCollections, markCollectionsArriving, type CollectionLoadOptions } from "./collectionLoads";
import type { LoadActions, LoadName } from "./loadTable";
import { runReloads } from "./runners";
import { applyThemeClasses } from "./theme";
import { checkBookChanges } from "./bookWatch";
import type { PageId, PinVerifyResult, Theme } from "./types";
import type { TableActions } from "./actionTable";
import type { StoreSession } from "./session";

export interface CoreActions {
  initApp: () => Promise<void>;
  loadAllCollections: (options?: CollectionLoadOptions) => Promise<void>;
  processRecurringRules: (options?: ProcessRecurringRulesOptions) => Promise<number>;
  checkAndSnapshotNetWorth: () => Promise<boolean>;
  checkAndRunDailyBackup: () => Promise<string | null>;
  setPin: (pin: string) => Promise<void>;
  unlockApp: (pin: string) => Promise<PinVerifyResult>;
  lockApp: () => void;
  wipeData: () => Promise<void>;
  /** Asks whether another program changed the book, and reads again what that changed (bookWatch.ts). */
  checkBookChanges: () => Promise<void>;
  togglePrivacyMode: () => void;
  setActiveTab: (tab: PageId) => void;
  /**
   * True once after a start-up or unlock load: the dashboard's first mount after it, whose loads would only
   * ask again for what that load has just read (or is reading). A page change ends it.
   */
  takeStartupLoads: () => boolean;
  setTheme: (theme: Theme) => Promise<void>;
  setBaseCurrency: (code: string) => Promise<void>;
  checkForAppUpdate: () => Promise<void>;
  installAppUpdate: () => Promise<void>;
  restartApp: () => Promise<void>;
  setDismissUpdateBanner: (dismissed: boolean) => void;
  /** While the first screen is drawn in steps, whole reads of the transaction list wait (firstScreenGate.ts). */
  setDrawingFirstScreen: (drawing: boolean) => void;
  /** Told by the root whether it shows the main layout; the start-up's list read waits for it (firstScreenGate.ts). */
  setMainLayoutShown: (shown: boolean) => void;
}

export interface ProcessRecurringRulesOptions {
  /** Told the failure's text; the action still resolves with 0 and records the text in `error`. */
  onFailure?: (message: string) => void;
  /** What is read again after a posting (by default every collection a posting can move). */
  reloads?: readonly LoadName[];
  /** Told once the back end has answered, posted or failed, before anything is read again. */
  onAnswered?: () => void;
}

export type AppStore = StoreFields & LoadActions & TableActions & CoreActions;

// What posting recurring occurrences can move: balances, the lists, the month, budget spending, net worth.
const RECURRING_POSTING_RELOADS: readonly LoadName[] = [
  "loadAccounts", "loadTransactions", "loadRecurringRules", "loadMonthSummary", "loadBudgets", "loadNetWorthSummary",
];

// At start-up the list is read after processing anyway, and the net-worth history behind the snapshot.
const STARTUP_POSTING_RELOADS = RECURRING_POSTING_RELOADS.filter((name) => name !== "loadTransactions");

type Set = (partial: Partial<StoreFields>) => void;
type Get = () => AppStore;

function fail(set: Set, err: unknown): never {
  const message = errorMessage(err);
  set({ error: message });
  throw new Error(message);
}

function removeStoredKey(key: string) {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // A refused storage only means the key stays; the wipe itself has succeeded.
  }
}

export function createCoreActions(set: Set, get: Get, session: StoreSession): CoreActions {
  const api: StoreAccess = { get, set, session };
  const { invoke } = session.calls;

  // The start-up's snapshot; its history read is sent right behind it by the caller.
  const snapshotNetWorth = async () => {
    try {
      await invoke("check_and_snapshot_net_worth");
    } catch (err) {
      set({ error: errorMessage(err) });
    }
  };

  return {
    async initApp() {
      set({ isLoading: true, error: null });
      if (!hasBridge()) {
        // A plain browser: show the interface with demo settings and no back end.
        set({ settings: DEMO_SETTINGS, theme: "dark", isUnlocked: true, isLoading: false, error: null });
        return;
      }
      try {
        // Two plain reads, asked for together: the settings are used only once the start-up is known clear.
        const startupAsked = invoke("get_startup_status");
        const settingsAsked = invoke("get_app_settings");
        settingsAsked.catch(() => undefined); // after a start-up error its answer is never read
        const startupError = await startupAsked;
        if (startupError != null) {
          set({ startupError, isLoading: false, isUnlocked: false });
          return;
        }
        const settings = await settingsAsked;
        if (settings.base_currency) {
          writeLocalStorage(STORAGE_KEYS.baseCurrency, settings.base_currency);
          if (!readLocalStorage(STORAGE_KEYS.numberFormat)) applyCurrencyNumberFormat(settings.base_currency);
        }
        // Either source saying "light" wins: the local copy survives a back end that could not store it.
        const theme: Theme =
          readLocalStorage(STORAGE_KEYS.desktopTheme) === "light" || settings.theme === "light" ? "light" : "dark";
        set({ settings, theme });
        applyThemeClasses(theme);
        if (settings.has_pin) {
          // The lock screen takes over; the collections load after the PIN is accepted.
          set({ isUnlocked: false, isLoading: false });
          return;
        }
        set({ isUnlocked: true });
        // The splash ends as soon as the first screen's collections are in; the list follows behind it.
        let shown = false;
        const showFirstScreen = () => {
          if (shown) return;
          shown = true;
          set({ isLoading: false });
          void get().checkForAppUpdate();
        };
        await get().loadAllCollections({ onFirstScreen: showFirstScreen });
        showFirstScreen();
      } catch (err) {
        set({ isLoading: false, error: errorMessage(err) });
      }
    },

    async loadAllCollections(options = {}) {
      const store = get();
      markCollectionsArriving(api);
      session.startupLoadsAnswered = true;
      // Processing runs beside the reads; what it posted is read again behind it (the list is read only
      // after it anyway). The snapshot is written once processing has answered, and the history read right
      // behind it: both run on the command thread in the order they are sent, so the read sees the snapshot
      // without waiting for its answer. The daily backup changes nothing the first screen shows (a copy of
      // the file, its time in the settings): it starts once that screen's collections and the snapshot are
      // in. The first screen waits for processing and what it posted, not for the snapshot and its history:
      // the net-worth card waits for those itself, while the rest of the screen is drawn.
      let snapshot: Promise<unknown> = Promise.resolve();
      const maintenance = (loadHistory: () => Promise<void>) =>
        store.processRecurringRules({
          reloads: STARTUP_POSTING_RELOADS,
          onAnswered: () => {
            snapshot = Promise.all([snapshotNetWorth(), loadHistory()]);
          },
        });
      await loadCollections(api, {
        ...options,
        maintenance,
        heldBack: ["loadNetWorthHistory"],
        afterFirstScreen: () => store.checkAndRunDailyBackup(),
      });
      await snapshot;
    },

    async processRecurringRules(options = {}) {
      const reloads = options.reloads ?? RECURRING_POSTING_RELOADS;
      let posted: number;
      try {
        posted = await invoke("process_recurring_rules");
      } catch (err) {
        // The occurrences posted before the failure stay committed, so the lists are read again all the same.
        const message = errorMessage(err);
        set({ error: message });
        options.onAnswered?.();
        await runReloads(api, reloads);
        options.onFailure?.(message);
        return 0;
      }
      options.onAnswered?.();
      if (posted > 0) await runReloads(api, reloads);
      return posted;
    },

    async checkAndSnapshotNetWorth() {
      try {
        const written = await invoke("check_and_snapshot_net_worth");
        if (written) await get().loadNetWorthHistory();
        return written;
      } catch (err) {
        set({ error: errorMessage(err) });
        return false;
      }
    },

    async checkAndRunDailyBackup() {
      try {
        const path = await invoke("check_and_run_daily_backup");
        if (path) {
          await get().loadBackups();
          set({ settings: await invoke("get_app_settings") }); // its last-backup time moved
        }
        return path;
      } catch (err) {
        set({ error: errorMessage(err) });
        return null;
      }
    },

    async setPin(pin) {
      set({ error: null });
      try {
        await invoke("set_initial_pin", { pin });
        set({ settings: await invoke("get_app_settings"), isUnlocked: true });
        await get().loadAllCollections();
      } catch (err) {
        fail(set, err);
      }
    },

    async unlockApp(pin) {
      set({ error: null });
      let result: PinVerifyResult;
      try {
        result = await invoke("verify_pin", { pin });
      } catch (err) {
        set({ error: errorMessage(err) });
        return { valid: false, lockout_seconds: 0, remaining_attempts: 0 };
      }
      if (result.valid) {
        // The main layout shows at once; the collections fill in behind it.
        set({ isUnlocked: true });
        try {
          await get().loadAllCollections();
        } catch (err) {
          set({ error: errorMessage(err) });
        }
        void get().checkForAppUpdate();
      }
      return result;
    },

    lockApp() {
      set({ isUnlocked: false });
    },

    async wipeData() {
      set({ isLoading: true, error: null });
      try {
        await invoke("wipe_all_data");
        // The other preferences (formats, theme copy, privacy, auto-lock) outlive a reset.
        removeStoredKey(STORAGE_KEYS.wizardCompleted);
        removeStoredKey(STORAGE_KEYS.baseCurrency);
        await get().initApp();
        set({ isLoading: false });
      } catch (err) {
        set({ isLoading: false });
        fail(set, err);
      }
    },

    checkBookChanges() {
      return checkBookChanges(api, async () => {
        await get().loadAllCollections();
        void get().checkForAppUpdate();
      });
    },

    togglePrivacyMode() {
      const isPrivacyMode = !get().isPrivacyMode;
      set({ isPrivacyMode });
      writeLocalStorage(STORAGE_KEYS.privacyMode, isPrivacyMode ? "true" : "false");
      try {
        window.dispatchEvent(new Event(FORMAT_CHANGED_EVENT));
      } catch {
        // Formatters read the mode at every call; the event only prompts listeners to re-read.
      }
    },

    setActiveTab(tab) {
      session.startupLoadsAnswered = false;
      set({ activeTab: tab });
    },

    takeStartupLoads() {
      const answered = session.startupLoadsAnswered;
      session.startupLoadsAnswered = false;
      return answered;
    },

    async setTheme(theme) {
      // The switch shows at once and is kept locally even when the back end cannot store it.
      set({ theme });
      writeLocalStorage(STORAGE_KEYS.desktopTheme, theme);
      applyThemeClasses(theme);
      try {
        await invoke("set_app_theme", { theme });
        set({ settings: await invoke("get_app_settings") });
      } catch (err) {
        console.warn("Could not persist theme to backend:", err);
      }
    },

    async setBaseCurrency(code) {
      const currency = code.trim().toUpperCase();
      try {
        await invoke("set_base_currency", { newCurrency: currency });
        const settings = await invoke("get_app_settings");
        writeLocalStorage(STORAGE_KEYS.baseCurrency, currency);
        applyCurrencyNumberFormat(currency);
        set({ settings });
        await runReloads(api, [
          "loadAccounts", "loadHoldings", "loadPortfolioSummary", "loadNetWorthSummary", "loadTransactions",
          "loadMonthSummary", "loadPaymentMethods",
        ]);
      } catch (err) {
        fail(set, err);
      }
    },

    // A check that could not reach the feed answers "no update, install mode none": taking that as
    // the new result would hide a known offer and claim "Up to Date", so the earlier result stays
    // and the failure is flagged for the settings card instead.
    async checkForAppUpdate() {
      set({ isCheckingUpdate: true, updateError: null, updateCheckFailed: false });
      try {
        const info = await invoke("check_app_update");
        if (info.install_mode === "none") set({ isCheckingUpdate: false, updateCheckFailed: true });
        else set({ updateInfo: info, isCheckingUpdate: false });
      } catch (err) {
        console.error("Failed to check for updates:", errorMessage(err));
        set({ isCheckingUpdate: false, updateCheckFailed: true });
      }
    },

    async installAppUpdate() {
      const downloadUrl = get().updateInfo?.download_url || null;
      set({ isInstallingUpdate: true, updateError: null });
      try {
        await invoke("install_app_update", { downloadUrl });
        set({ isInstallingUpdate: false, updateInstallSuccess: true });
      } catch (err) {
        set({ isInstallingUpdate: false, updateError: errorMessage(err) });
      }
    },

    async restartApp() {
      try {
        await invoke("restart_application");
      } catch (err) {
        console.error("Failed to restart application:", err);
      }
    },

    setDismissUpdateBanner(dismissed) {
      set({ dismissUpdateBanner: dismissed });
    },

    setMainLayoutShown(shown) {
      session.firstScreen.setMainLayoutShown(shown);
    },

    setDrawingFirstScreen(drawing) {
      session.firstScreen.setDrawing(drawing);
    },
  };
}
