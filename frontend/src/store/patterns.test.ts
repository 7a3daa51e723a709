import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { createAppStore } from "./useAppStore";

const reject = (text: string) => () => {
  throw text;
};

beforeEach(() => localStorage.clear());
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("loads", () => {
  it("keep the value held when the answer is the same, and take a changed one", async () => {
    const answers = [[{ id: 1, name: "Cash", tags: ["a"] }], [{ id: 1, name: "Cash", tags: ["a"] }], [{ id: 1, name: "Cash", tags: ["b"] }]];
    installFakeBridge({ get_accounts: () => answers.shift() });
    const store = createAppStore();
    await store.getState().loadAccounts();
    const held = store.getState().accounts;
    await store.getState().loadAccounts();
    expect(store.getState().accounts).toBe(held);
    await store.getState().loadAccounts();
    expect(store.getState().accounts).toEqual([{ id: 1, name: "Cash", tags: ["b"] }]);
  });

  it("record a failure in `error`, keep the field and never throw", async () => {
    installFakeBridge({ get_bills: reject("database is locked") });
    const store = createAppStore();
    store.setState({ bills: [{ id: 7 } as never] });
    await expect(store.getState().loadBills()).resolves.toBeUndefined();
    expect(store.getState().error).toBe("database is locked");
    expect(store.getState().bills).toEqual([{ id: 7 }]);
  });

  it("of goals and reminders only log their failure", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeBridge({ get_goals: reject("no goals"), check_and_send_due_reminders: reject("no reminders") });
    const store = createAppStore();
    store.setState({ billReminders: [{ bill_id: 1 } as never] });
    await store.getState().loadGoals();
    await expect(store.getState().checkDueReminders()).resolves.toEqual([]);
    expect(store.getState().error).toBeNull();
    expect(store.getState().billReminders).toEqual([{ bill_id: 1 }]);
    expect(log.mock.calls).toEqual([
      ["Failed to load goals:", "no goals"],
      ["Failed to check bill reminders:", "no reminders"],
    ]);
  });

  it("send exactly the keys their parameters give", async () => {
    const bridge = installFakeBridge();
    const store = createAppStore().getState();
    await store.loadMonthSummary();
    await store.loadMonthSummary("2024-03");
    await store.loadTransactions();
    await store.loadNetWorthHistory();
    await store.loadNetWorthHistory(30);
    await store.loadAccounts();
    expect(bridge.calls.map((call) => call.args)).toEqual([
      {},
      { month: "2024-03" },
      { filter: {}, since: null },
      { limitDays: null },
      { limitDays: 30 },
      { includeArchived: false },
    ]);
  });
});

describe("changes", () => {
  it("record a refusal, re-load nothing and reject with the back end's text", async () => {
    const bridge = installFakeBridge({ create_transaction: reject("Transaction amount must be greater than zero") });
    const store = createAppStore();
    const attempt = store.getState().createTransaction({} as never);
    await expect(attempt).rejects.toThrow(new Error("Transaction amount must be greater than zero"));
    expect(store.getState().error).toBe("Transaction amount must be greater than zero");
    expect(bridge.commands()).toEqual(["create_transaction"]);
  });

  it("start every re-load at once and resolve only after all of them", async () => {
    const bridge = installFakeBridge({ create_transaction: { id: 42 } });
    bridge.hold("get_accounts", "get_transaction_changes", "get_tags", "get_month_summary", "get_budgets", "get_warranties",
      "get_net_worth_summary");
    const store = createAppStore();
    let settled = false;
    const action = store.getState().createTransaction({} as never).then((result) => {
      settled = true;
      return result;
    });
    await flush();
    expect(bridge.pendingCount()).toBe(7);
    expect(settled).toBe(false);
    bridge.release();
    await expect(action).resolves.toEqual({ id: 42 });
  });

  it("still succeed when a re-load fails, leaving its message in `error`", async () => {
    installFakeBridge({ create_category: { id: 3 }, get_categories: reject("disk I/O error") });
    const store = createAppStore();
    await expect(store.getState().createCategory({ name: "Food", kind: "expense" })).resolves.toEqual({ id: 3 });
    expect(store.getState().error).toBe("disk I/O error");
  });

  it("that never throw fall back to their value", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeBridge({ get_debt_transactions: reject("no history"), send_os_desktop_notification: reject("no bus") });
    const store = createAppStore();
    await expect(store.getState().getDebtTransactions(5)).resolves.toEqual([]);
    expect(store.getState().error).toBe("no history");
    store.setState({ error: null });
    await expect(store.getState().sendOsDesktopNotification("t", "b")).resolves.toBe(false);
    expect(store.getState().error).toBeNull();
    expect(log).toHaveBeenCalledWith("Failed to send OS notification:", "no bus");
  });
});

describe("fetches", () => {
  it("return the result without storing it, and reject like a change", async () => {
    const entries = [{ id: 1, balance_after: 10 }];
    const bridge = installFakeBridge({ get_account_ledger: entries, get_holding_price_history: reject("gone") });
    const store = createAppStore();
    await expect(store.getState().fetchLedger(9)).resolves.toEqual(entries);
    expect(bridge.calls[0]).toEqual({ cmd: "get_account_ledger", args: { accountId: 9 } });
    await expect(store.getState().fetchHoldingPriceHistory(1)).rejects.toThrow("gone");
    expect(store.getState().error).toBe("gone");
    expect(bridge.commands()).toEqual(["get_account_ledger", "get_holding_price_history"]);
  });
});
