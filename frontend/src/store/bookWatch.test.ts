import { afterEach, describe, expect, it } from "vitest";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { createAppStore } from "./useAppStore";

afterEach(() => removeFakeBridge());

const WITH_PIN = { ...TEST_SETTINGS, has_pin: true };
const ACCOUNT = { id: 6, name: "R-new" };

describe("a change another program made to the book", () => {
  const cases = [
    { what: "nothing changed", answer: { changed: false, replaced: false }, unlocked: true, settings: TEST_SETTINGS,
      reads: false, unlockedAfter: true },
    { what: "a change, window open", answer: { changed: true, replaced: false }, unlocked: true, settings: TEST_SETTINGS,
      reads: true, unlockedAfter: true },
    { what: "a change, window locked", answer: { changed: true, replaced: false }, unlocked: false, settings: WITH_PIN,
      reads: false, unlockedAfter: false },
    { what: "a restored book with a PIN, window open", answer: { changed: true, replaced: true }, unlocked: true,
      settings: WITH_PIN, reads: false, unlockedAfter: false },
    { what: "a restored book without a PIN, window open", answer: { changed: true, replaced: true }, unlocked: true,
      settings: TEST_SETTINGS, reads: true, unlockedAfter: true },
    { what: "a wiped book, window locked on the old PIN", answer: { changed: true, replaced: true }, unlocked: false,
      settings: TEST_SETTINGS, reads: true, unlockedAfter: true },
  ];

  it.each(cases)("$what", async ({ answer, unlocked, settings, reads, unlockedAfter }) => {
    const bridge = installFakeBridge({
      check_book_changes: answer,
      get_app_settings: () => ({ ...settings }),
      get_accounts: [ACCOUNT],
      check_app_update: { install_mode: "none" },
    });
    const store = createAppStore();
    store.setState({ isUnlocked: unlocked, isLoading: false, settings: unlocked ? TEST_SETTINGS : WITH_PIN });
    await store.getState().checkBookChanges();
    await flush();

    const asked = bridge.commands();
    expect(asked[0]).toBe("check_book_changes");
    expect(store.getState().isUnlocked).toBe(unlockedAfter);
    expect(asked.includes("get_accounts")).toBe(reads);
    expect(asked.includes("get_transaction_changes")).toBe(reads);
    if (reads) expect(store.getState().accounts).toEqual([ACCOUNT]);
    if (answer.changed && (unlocked || answer.replaced)) {
      expect(asked).toContain("get_app_settings");
      expect(store.getState().settings).toEqual(settings);
      expect(store.getState().bookChanges).toBe(1);
    } else {
      expect(asked).toEqual(["check_book_changes"]);
      expect(store.getState().bookChanges).toBe(0);
    }
  });

  it("asks nothing more when the question fails", async () => {
    const bridge = installFakeBridge({
      check_book_changes: () => {
        throw "database is locked";
      },
    });
    const store = createAppStore();
    store.setState({ isUnlocked: true, isLoading: false });
    await store.getState().checkBookChanges();
    expect(bridge.commands()).toEqual(["check_book_changes"]);
    expect(store.getState().error).toBeNull();
  });
});

describe("restoreBackup", () => {
  it.each([
    { what: "locks when the restored book has a PIN", settings: WITH_PIN, unlockedAfter: false, reads: false },
    { what: "reads every collection again when it has none", settings: TEST_SETTINGS, unlockedAfter: true, reads: true },
  ])("$what", async ({ settings, unlockedAfter, reads }) => {
    const bridge = installFakeBridge({ get_app_settings: () => ({ ...settings }) });
    const store = createAppStore();
    store.setState({ isUnlocked: true, isLoading: false, settings: TEST_SETTINGS });
    await store.getState().restoreBackup("/backups/tavrine_20260301_120000.db");
    await flush();
    expect(bridge.calls[0]).toEqual({
      cmd: "restore_backup", args: { backupFilePath: "/backups/tavrine_20260301_120000.db" },
    });
    expect(store.getState().isUnlocked).toBe(unlockedAfter);
    expect(bridge.commands().includes("get_accounts")).toBe(reads);
    expect(bridge.commands().includes("get_backups_list")).toBe(reads);
  });
});
