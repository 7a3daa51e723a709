import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FORMAT_CHANGED_EVENT, STORAGE_KEYS } from "../format";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { createAppStore } from "./useAppStore";

const refuse = (text: string) => () => {
  throw text;
};

beforeEach(() => localStorage.clear());
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("PIN actions", () => {
  it("unlockApp returns a refused check as it came and a failed call as invalid", async () => {
    const refused = { valid: false, lockout_seconds: 0, remaining_attempts: 3 };
    const bridge = installFakeBridge({ verify_pin: refused });
    const store = createAppStore();
    await expect(store.getState().unlockApp("000000")).resolves.toEqual(refused);
    expect(store.getState().isUnlocked).toBe(false);
    expect(bridge.commands()).toEqual(["verify_pin"]);

    installFakeBridge({ verify_pin: refuse("Failed to read PIN state: disk I/O error") });
    await expect(store.getState().unlockApp("000000")).resolves.toEqual({
      valid: false, lockout_seconds: 0, remaining_attempts: 0,
    });
    expect(store.getState().error).toBe("Failed to read PIN state: disk I/O error");
  });

  it("changePin rejects with exactly the back end's text and leaves it in `error`", async () => {
    installFakeBridge({ change_pin: refuse("Current PIN is incorrect") });
    const store = createAppStore();
    await expect(store.getState().changePin({ current_pin: "111111", new_pin: "222222" })).rejects.toThrow(
      new Error("Current PIN is incorrect"),
    );
    expect(store.getState().error).toBe("Current PIN is incorrect");
  });

  it("setPin stores the PIN, unlocks with the new settings and loads everything without an update check", async () => {
    const withPin = { ...TEST_SETTINGS, has_pin: true };
    const bridge = installFakeBridge({ get_app_settings: withPin });
    const store = createAppStore();
    store.setState({ error: "old message" });
    await store.getState().setPin("123456");
    await flush();
    expect(bridge.calls[0]).toEqual({ cmd: "set_initial_pin", args: { pin: "123456" } });
    expect(store.getState()).toMatchObject({ settings: withPin, isUnlocked: true, error: null });
    expect(bridge.commands()).toContain("get_payment_methods");
    expect(bridge.commands()).not.toContain("check_app_update");
  });
});

describe("wipeData", () => {
  it("forgets the wizard and the currency copy, keeps the other preferences and starts again", async () => {
    const kept = { [STORAGE_KEYS.numberFormat]: "international", [STORAGE_KEYS.dateFormat]: "DD/MM/YYYY",
      [STORAGE_KEYS.desktopTheme]: "light", [STORAGE_KEYS.privacyMode]: "true" };
    Object.entries(kept).forEach(([key, value]) => localStorage.setItem(key, value));
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    localStorage.setItem(STORAGE_KEYS.baseCurrency, "USD");
    const bridge = installFakeBridge({ get_app_settings: { ...TEST_SETTINGS, base_currency: "" } });
    const store = createAppStore();
    await store.getState().wipeData();
    expect(bridge.commands().slice(0, 3)).toEqual(["wipe_all_data", "get_startup_status", "get_app_settings"]);
    expect(localStorage.getItem(STORAGE_KEYS.wizardCompleted)).toBeNull();
    expect(localStorage.getItem(STORAGE_KEYS.baseCurrency)).toBeNull();
    Object.entries(kept).forEach(([key, value]) => expect(localStorage.getItem(key)).toBe(value));
    expect(store.getState().isLoading).toBe(false);
  });

  it("reports a failed wipe and leaves the splash", async () => {
    installFakeBridge({ wipe_all_data: refuse("Failed to wipe database: database is locked") });
    const store = createAppStore();
    await expect(store.getState().wipeData()).rejects.toThrow("Failed to wipe database: database is locked");
    expect(store.getState()).toMatchObject({ isLoading: false, error: "Failed to wipe database: database is locked" });
  });
});

describe("display preferences", () => {
  it("setBaseCurrency sends the trimmed upper-case code and resets the number format", async () => {
    localStorage.setItem(STORAGE_KEYS.numberFormat, "indian");
    const bridge = installFakeBridge({ get_app_settings: { ...TEST_SETTINGS, base_currency: "USD" } });
    const store = createAppStore();
    await store.getState().setBaseCurrency("  usd ");
    expect(bridge.calls[0]).toEqual({ cmd: "set_base_currency", args: { newCurrency: "USD" } });
    expect(localStorage.getItem(STORAGE_KEYS.baseCurrency)).toBe("USD");
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("international");
    expect(store.getState().settings?.base_currency).toBe("USD");
    expect(bridge.commands().slice(2).sort()).toEqual([
      "get_accounts", "get_holdings", "get_month_summary", "get_net_worth_summary", "get_payment_methods",
      "get_portfolio_summary", "get_transaction_changes",
    ]);
  });

  it("setBaseCurrency that the back end refuses changes nothing locally", async () => {
    localStorage.setItem(STORAGE_KEYS.numberFormat, "indian");
    const bridge = installFakeBridge({ set_base_currency: refuse("Currency code must be 3 letters") });
    const store = createAppStore();
    await expect(store.getState().setBaseCurrency("eu")).rejects.toThrow("Currency code must be 3 letters");
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("indian");
    expect(bridge.commands()).toEqual(["set_base_currency"]);
  });

  it("setTheme shows the theme at once and keeps it when the back end cannot store it", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    installFakeBridge({ set_app_theme: refuse("database is locked") });
    const store = createAppStore();
    await store.getState().setTheme("light");
    expect(store.getState()).toMatchObject({ theme: "light", error: null });
    expect(localStorage.getItem(STORAGE_KEYS.desktopTheme)).toBe("light");
    expect(document.body.classList.contains("theme-light")).toBe(true);
    expect(warn).toHaveBeenCalledWith("Could not persist theme to backend:", "database is locked");
  });

  it("togglePrivacyMode flips, stores and announces the mode", () => {
    const listener = vi.fn();
    window.addEventListener(FORMAT_CHANGED_EVENT, listener);
    const store = createAppStore();
    store.getState().togglePrivacyMode();
    expect(store.getState().isPrivacyMode).toBe(true);
    expect(localStorage.getItem(STORAGE_KEYS.privacyMode)).toBe("true");
    expect(createAppStore().getState().isPrivacyMode).toBe(true);
    store.getState().togglePrivacyMode();
    expect(localStorage.getItem(STORAGE_KEYS.privacyMode)).toBe("false");
    window.removeEventListener(FORMAT_CHANGED_EVENT, listener);
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("update state", () => {
  it("installs with a null URL when no update is known and records a failure in updateError only", async () => {
    const bridge = installFakeBridge({ install_app_update: refuse("No update package URL provided") });
    const store = createAppStore();
    await store.getState().installAppUpdate();
    expect(bridge.calls[0]).toEqual({ cmd: "install_app_update", args: { downloadUrl: null } });
    expect(store.getState()).toMatchObject({
      isInstallingUpdate: false, updateInstallSuccess: false, updateError: "No update package URL provided", error: null,
    });
  });

  it("a failed check keeps the last update information", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const info = { has_update: true, download_url: "https://example.invalid/t.tar.gz" };
    installFakeBridge({ check_app_update: info });
    const store = createAppStore();
    await store.getState().checkForAppUpdate();
    installFakeBridge({ check_app_update: refuse("curl failed") });
    await store.getState().checkForAppUpdate();
    expect(store.getState()).toMatchObject({ updateInfo: info, isCheckingUpdate: false, error: null });
  });

  it("a check that could not reach the feed keeps the earlier offer and is flagged until a usable check", async () => {
    const offer = { has_update: true, latest_version: "0.2.0", install_mode: "in_app", download_url: "https://example.invalid/t.tar.gz" };
    const unreachable = { has_update: false, latest_version: "0.1.9", install_mode: "none", download_url: "" };
    const current = { ...offer, has_update: false, latest_version: "0.1.9" };
    const store = createAppStore();
    const steps: Array<[unknown, unknown, boolean]> = [
      [offer, offer, false],
      [unreachable, offer, true],
      [current, current, false],
      [unreachable, current, true],
    ];
    for (const [answer, kept, failed] of steps) {
      installFakeBridge({ check_app_update: answer });
      await store.getState().checkForAppUpdate();
      expect(store.getState()).toMatchObject({ updateInfo: kept, updateCheckFailed: failed, isCheckingUpdate: false });
    }
  });
});

describe("checkAndSnapshotNetWorth", () => {
  it.each([
    ["wrote a snapshot", true, true, ["check_and_snapshot_net_worth", "get_net_worth_history"], null],
    ["had one for today already", false, false, ["check_and_snapshot_net_worth"], null],
    ["failed", refuse("Failed to write snapshot: disk I/O error"), false, ["check_and_snapshot_net_worth"],
      "Failed to write snapshot: disk I/O error"],
  ])("that %s resolves with whether it wrote, and reads the history only after a write", async (_, answer, written, cmds, failure) => {
    const history = [{ snapshot_date: "2024-03-05", net_worth: 1200 }];
    const bridge = installFakeBridge({ check_and_snapshot_net_worth: answer, get_net_worth_history: history });
    const store = createAppStore();
    await expect(store.getState().checkAndSnapshotNetWorth()).resolves.toBe(written);
    expect(bridge.commands()).toEqual(cmds);
    expect(bridge.calls.slice(1)).toEqual(written ? [{ cmd: "get_net_worth_history", args: { limitDays: null } }] : []);
    expect(store.getState().netWorthHistory).toEqual(written ? history : []);
    expect(store.getState().error).toBe(failure);
  });
});

describe("processRecurringRules", () => {
  const POSTING_RELOADS = [
    "get_accounts", "get_budgets", "get_month_summary", "get_net_worth_summary", "get_recurring_rules", "get_transaction_changes",
  ];

  it.each([
    ["posted nothing", 0, 0, [], null],
    ["posted one", 1, 1, POSTING_RELOADS, null],
    ["posted three", 3, 3, POSTING_RELOADS, null],
    // Occurrences committed before a failure stay, so a failed run re-reads what a success would.
    ["failed part-way", refuse("Failed to insert recurring transaction: disk I/O error"), 0, POSTING_RELOADS,
      "Failed to insert recurring transaction: disk I/O error"],
  ])("that %s resolves with the count, re-loads what posting moves and reports a failure", async (_, answer, count, reloads, failure) => {
    const bridge = installFakeBridge({ process_recurring_rules: answer });
    const store = createAppStore();
    const onFailure = vi.fn();
    await expect(store.getState().processRecurringRules({ onFailure })).resolves.toBe(count);
    expect(bridge.commands()[0]).toBe("process_recurring_rules");
    expect(bridge.commands().slice(1).sort()).toEqual(reloads);
    expect(store.getState().error).toBe(failure);
    expect(onFailure.mock.calls).toEqual(failure ? [[failure]] : []);
  });
});
