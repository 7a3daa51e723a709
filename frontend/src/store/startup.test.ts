import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STORAGE_KEYS, todayIso } from "../format";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { makeTransaction } from "../test/records";
import { DEMO_SETTINGS } from "./fields";
import { createAppStore } from "./useAppStore";

// The 19 collection loads, by command.
const COLLECTION_COMMANDS = [
  "get_accounts", "get_categories", "get_tags", "get_transaction_changes", "get_recurring_rules", "get_month_summary",
  "get_budgets", "get_goals", "get_bills", "check_and_send_due_reminders", "get_shopping_items", "get_warranties",
  "get_holdings", "get_portfolio_summary", "get_exchange_rates", "get_debts", "get_net_worth_summary",
  "get_net_worth_history", "get_payment_methods",
];
const LIST = "get_transaction_changes";
const sorted = (list: string[]) => [...list].sort();
const RECENT_ROWS = [6, 5, 4, 3, 2, 1].map((id) => makeTransaction(id));

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
  document.body.className = "";
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("start-up sequence", () => {
  it("runs the maintenance steps in order, each re-loading only what it changed, then loads everything", async () => {
    const bridge = installFakeBridge({
      process_recurring_rules: 3,
      check_and_snapshot_net_worth: true,
      check_and_run_daily_backup: "/data/backups/tavrine-2024-03-05.db",
      get_transactions: RECENT_ROWS,
    });
    const store = createAppStore();
    await store.getState().initApp();
    await flush();
    const cmds = bridge.commands();

    // Processing first, then beside it the small read of the latest rows (sent first of the reads, so answered
    // first) and every other first-screen collection at once; the history waits for the snapshot.
    expect(cmds.slice(0, 4)).toEqual(["get_startup_status", "get_app_settings", "process_recurring_rules", "get_transactions"]);
    const firstScreen = COLLECTION_COMMANDS.filter((c) => c !== LIST && c !== "get_net_worth_history");
    expect(sorted(cmds.slice(4, 21))).toEqual(sorted(firstScreen));
    // Once processing has answered: the snapshot with its history right behind it, then what the posting moved.
    expect(cmds.slice(21, 23)).toEqual(["check_and_snapshot_net_worth", "get_net_worth_history"]);
    expect(sorted(cmds.slice(23, 28))).toEqual(sorted([
      "get_accounts", "get_recurring_rules", "get_month_summary", "get_budgets", "get_net_worth_summary",
    ]));
    // The update check once the first screen can show, the daily backup (which changes nothing it shows)
    // beside the transaction list, which is read once, after the posting.
    expect(cmds.slice(28, 30)).toEqual(["check_app_update", "check_and_run_daily_backup"]);
    expect(sorted(cmds.slice(30))).toEqual(sorted(["get_backups_list", "get_app_settings", LIST]));
    expect(store.getState()).toMatchObject({ isLoading: false, isUnlocked: true, error: null });
  });

  it("skips every re-load when nothing was posted, snapshotted or backed up, and loads all at once", async () => {
    const bridge = installFakeBridge({ get_transactions: RECENT_ROWS });
    bridge.hold(...COLLECTION_COMMANDS);
    const store = createAppStore();
    const started = store.getState().initApp();
    await flush();
    expect(bridge.commands().slice(0, 4)).toEqual([
      "get_startup_status", "get_app_settings", "process_recurring_rules", "get_transactions",
    ]);
    expect(bridge.commands().slice(-2)).toEqual(["check_and_snapshot_net_worth", "get_net_worth_history"]);
    expect(bridge.pendingCount()).toBe(18); // the list is asked for once the first screen shows
    expect(store.getState()).toMatchObject({ isLoading: true, isUnlocked: true });
    bridge.release();
    await started;
    await flush();
    expect(bridge.commands().slice(-3)).toEqual(["check_app_update", "check_and_run_daily_backup", LIST]);
    expect(bridge.commands()).not.toContain("get_backups_list");
    expect(store.getState().isLoading).toBe(false);
  });

  it("tells the dashboard's first mount once that the start-up has read its collections, until a page change", async () => {
    installFakeBridge({ get_transactions: RECENT_ROWS });
    const store = createAppStore();
    expect(store.getState().takeStartupLoads()).toBe(false);
    await store.getState().initApp();
    expect(store.getState().takeStartupLoads()).toBe(true);
    expect(store.getState().takeStartupLoads()).toBe(false);
    await store.getState().loadAllCollections();
    store.getState().setActiveTab("reports");
    expect(store.getState().takeStartupLoads()).toBe(false);
  });

  it("stops at a start-up error", async () => {
    const bridge = installFakeBridge({ get_startup_status: "unable to open database file" });
    const store = createAppStore();
    await store.getState().initApp();
    // The settings are asked for beside the status; nothing after them is.
    expect(bridge.commands()).toEqual(["get_startup_status", "get_app_settings"]);
    expect(store.getState()).toMatchObject({
      startupError: "unable to open database file", isLoading: false, isUnlocked: false,
    });
  });

  it("with a PIN reads only the settings and leaves the loads to the unlock", async () => {
    const bridge = installFakeBridge({ get_app_settings: { ...TEST_SETTINGS, has_pin: true }, get_transactions: RECENT_ROWS });
    const store = createAppStore();
    await store.getState().initApp();
    await flush();
    expect(bridge.commands()).toEqual(["get_startup_status", "get_app_settings"]);
    expect(store.getState()).toMatchObject({ isLoading: false, isUnlocked: false });

    const result = await store.getState().unlockApp("123456");
    await flush();
    expect(result.valid).toBe(true);
    expect(store.getState().isUnlocked).toBe(true);
    expect(bridge.commands().slice(2, 5)).toEqual(["verify_pin", "process_recurring_rules", "get_transactions"]);
    const cmds = bridge.commands();
    expect(cmds.indexOf("get_net_worth_history")).toBe(cmds.indexOf("check_and_snapshot_net_worth") + 1);
    expect(bridge.commands().slice(-3)).toEqual(["check_and_run_daily_backup", LIST, "check_app_update"]);
  });

  it("leaves the splash and shows the message when a step fails", async () => {
    installFakeBridge({
      get_app_settings: () => {
        throw "no such table: app_settings";
      },
    });
    const store = createAppStore();
    await store.getState().initApp();
    expect(store.getState()).toMatchObject({ isLoading: false, isUnlocked: false, error: "no such table: app_settings" });
  });

  it("without a bridge starts unlocked with demo settings and calls nothing", async () => {
    const store = createAppStore();
    await store.getState().initApp();
    expect(store.getState()).toMatchObject({
      settings: DEMO_SETTINGS, theme: "dark", isUnlocked: true, isLoading: false, error: null, accounts: [],
    });
    expect(document.body.classList.contains("theme-dark")).toBe(false);
  });
});

describe("the first screen and the transaction list", () => {
  it("end the splash once every other collection is in, the list still on its way and marked so", async () => {
    const bridge = installFakeBridge({ get_transactions: RECENT_ROWS });
    bridge.hold(LIST);
    const store = createAppStore();
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(bridge.pendingCount()).toBe(1));
    expect(store.getState()).toMatchObject({ isLoading: false, collectionsArriving: ["transactions"] });
    expect(store.getState().recentTransactions?.map((t) => t.id)).toEqual([6, 5, 4, 3, 2]);
    bridge.release();
    await started;
    expect(store.getState().collectionsArriving).toEqual([]);
  });

  it("end the splash before the net-worth history read behind the snapshot; the daily backup waits for it", async () => {
    const bridge = installFakeBridge({ get_transactions: RECENT_ROWS });
    bridge.hold("get_net_worth_history");
    const store = createAppStore();
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(store.getState().isLoading).toBe(false));
    await flush();
    expect(store.getState().collectionsArriving).toContain("netWorthHistory");
    expect(bridge.commands()).not.toContain("check_and_run_daily_backup");
    bridge.release();
    await started;
    const cmds = bridge.commands();
    expect(cmds.indexOf("check_and_run_daily_backup")).toBeGreaterThan(cmds.indexOf("get_net_worth_history"));
    expect(store.getState().collectionsArriving).toEqual([]);
  });

  it("ask for the list only once the root shows the main layout, however soon the rest is in", async () => {
    const bridge = installFakeBridge({ get_transactions: RECENT_ROWS });
    const store = createAppStore();
    store.getState().setMainLayoutShown(false); // a root draws the screens, still the splash
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(store.getState().isLoading).toBe(false));
    await flush();
    expect(bridge.commands()).not.toContain(LIST);
    store.getState().setMainLayoutShown(true);
    await started;
    expect(bridge.commands().filter((cmd) => cmd === LIST)).toHaveLength(1);
  });

  // The first screen is drawn in steps meanwhile, which holds whole reads of the list back; a book too
  // short for the small read has its list read at once, through that hold, before the daily backup.
  it.each([
    { name: "the latest month when it holds five", counts: [5], recent: [5, 4, 3, 2, 1], listAtOnce: false },
    { name: "the latest 400 days when the month holds fewer", counts: [2, 6], recent: [6, 5, 4, 3, 2], listAtOnce: false },
    { name: "the list, read at once, when neither holds five", counts: [2, 3], recent: null, listAtOnce: true },
  ])("take the recent rows from $name", async ({ counts, recent, listAtOnce }) => {
    const asked: string[] = [];
    const bridge = installFakeBridge({
      get_transactions: ({ filter }: Record<string, unknown>) => {
        const start = (filter as { start_date?: string }).start_date;
        if (start === undefined) return [3, 2, 1].map((id) => makeTransaction(id)); // the whole list
        asked.push(start);
        const count = counts[asked.length - 1];
        return Array.from({ length: count }, (_, i) => makeTransaction(count - i));
      },
    });
    bridge.hold("check_and_run_daily_backup");
    const store = createAppStore();
    store.getState().setDrawingFirstScreen(true);
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(bridge.pendingCount()).toBe(1));
    await flush();
    expect(store.getState().isLoading).toBe(false);
    expect(store.getState().recentTransactions?.map((t) => t.id) ?? null).toEqual(recent);
    expect(bridge.commands().includes(LIST)).toBe(listAtOnce);
    expect(store.getState().collectionsArriving).toEqual(listAtOnce ? [] : ["transactions"]);
    const daysAgo = (days: number) => {
      const now = new Date();
      return todayIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() - days));
    };
    expect(asked).toEqual([daysAgo(31), daysAgo(400)].slice(0, counts.length));
    bridge.release();
    await flush();
    store.getState().setDrawingFirstScreen(false);
    await started;
    expect(bridge.commands().filter((cmd) => cmd === LIST)).toHaveLength(1);
    expect(store.getState().transactions.map((t) => t.id)).toEqual([3, 2, 1]);
  });
});

describe("start-up preferences", () => {
  it.each([
    // stored theme copy, settings theme, expected
    ["light", "dark", "light"],
    ["dark", "light", "light"],
    [null, "dark", "dark"],
    [null, null, "dark"],
  ])("theme copy %s with settings %s starts in %s", async (copy, fromSettings, expected) => {
    if (copy) localStorage.setItem(STORAGE_KEYS.desktopTheme, copy);
    installFakeBridge({ get_app_settings: { ...TEST_SETTINGS, theme: fromSettings } });
    const store = createAppStore();
    await store.getState().initApp();
    expect(store.getState().theme).toBe(expected);
    for (const element of [document.documentElement, document.body]) {
      expect(element.classList.contains("theme-light")).toBe(expected === "light");
      expect(element.classList.contains("dark")).toBe(expected === "dark");
    }
  });

  it("copies the base currency and sets the number format only when none is chosen", async () => {
    installFakeBridge({ get_app_settings: { ...TEST_SETTINGS, base_currency: "INR" } });
    await createAppStore().getState().initApp();
    expect(localStorage.getItem(STORAGE_KEYS.baseCurrency)).toBe("INR");
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("indian");

    localStorage.setItem(STORAGE_KEYS.numberFormat, "international");
    await createAppStore().getState().initApp();
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("international");
  });
});
