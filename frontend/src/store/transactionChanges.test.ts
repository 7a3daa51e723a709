import { describe, expect, it, vi } from "vitest";
import { makeTransaction } from "../test/records";
import { fullTransactionChanges, installFakeBridge } from "../test/fakeBridge";
import { createAppStore } from "./useAppStore";
import { applyChanges, filterKey, keptTransactionList, watchTransactionList } from "./transactionChanges";
import type { Transaction, TransactionChanges } from "./types";

const t = (id: number, txn_date: string, patch: Partial<Transaction> = {}) => makeTransaction(id, { txn_date, ...patch });
const ids = (list: Transaction[]) => list.map((row) => row.id);

function changes(rows: Transaction[], removed: number[] = [], full = false): TransactionChanges {
  return { ...fullTransactionChanges(rows), full, removed };
}

describe("applying changes to the held list", () => {
  const base = [t(5, "2024-03-01"), t(4, "2024-02-10"), t(2, "2024-02-10"), t(1, "2024-01-05")];

  it.each([
    ["a new row lands in date order, ties by the higher id", [t(3, "2024-02-10")], [], [5, 4, 3, 2, 1]],
    ["a newest and an oldest row", [t(9, "2025-01-01"), t(8, "2023-01-01")], [], [9, 5, 4, 2, 1, 8]],
    ["an edited row moves to its new date", [t(1, "2024-02-20")], [], [5, 1, 4, 2]],
    ["removed rows go", [], [4, 1], [5, 2]],
    ["a time of day sorts after the bare date", [t(7, "2024-02-10 08:30:00")], [], [5, 7, 4, 2, 1]],
  ])("%s", (_, rows, removed, expected) => {
    expect(ids(applyChanges(base, changes(rows, removed)))).toEqual(expected);
  });

  it("keeps the very same list when nothing changed, and takes a whole answer as it stands", () => {
    expect(applyChanges(base, changes([]))).toBe(base);
    expect(ids(applyChanges(base, changes([t(6, "2020-01-01")], [], true)))).toEqual([6]);
  });

  it("reads shared texts through their lists and leaves nulls as they are", () => {
    const fields: (keyof Transaction)[] = ["id", "txn_date", "account_name", "category_name", "note"];
    const answer: TransactionChanges = {
      epoch: 1, seq: 0, full: true, fields, removed: [],
      rows: [[2, 1, 0, null, "x"], [1, 0, 0, 0, null]],
      shared: { "1": ["2024-01-01", "2024-02-01"], "2": ["Wallet"], "3": ["Food"] },
    };
    expect(applyChanges([], answer)).toEqual([
      { id: 2, txn_date: "2024-02-01", account_name: "Wallet", category_name: null, note: "x" },
      { id: 1, txn_date: "2024-01-01", account_name: "Wallet", category_name: "Food", note: null },
    ]);
  });

  it("orders text by code points, as the database does", () => {
    // U+FF21 sorts after U+1F600 in UTF-16 code units, before it by code point.
    const list = applyChanges([t(1, "2024-01-01 \u{1F600}")], changes([t(2, "2024-01-01 \uFF21")]));
    expect(ids(list)).toEqual([1, 2]);
  });
});

describe("loadTransactions", () => {
  it("sends the cursor of the list it holds and merges the answer into the same records", async () => {
    const first = [t(2, "2024-02-01"), t(1, "2024-01-01")];
    const answers: TransactionChanges[] = [
      { ...changes(first, [], true), epoch: 7, seq: 3 },
      { ...changes([t(3, "2024-03-01")], [1]), epoch: 7, seq: 5 },
      { ...changes([]), epoch: 7, seq: 5 },
    ];
    const bridge = installFakeBridge({ get_transaction_changes: () => answers.shift() });
    const store = createAppStore();
    await store.getState().loadTransactions();
    const held = store.getState().transactions;
    await store.getState().loadTransactions();
    expect(ids(store.getState().transactions)).toEqual([3, 2]);
    expect(store.getState().transactions[1]).toBe(held[0]);
    const merged = store.getState().transactions;
    await store.getState().loadTransactions();
    expect(store.getState().transactions).toBe(merged);
    expect(bridge.calls.map((call) => call.args.since)).toEqual([null, { epoch: 7, seq: 3 }, { epoch: 7, seq: 5 }]);
  });

  it("asks for a list it no longer keeps whole, and for a kept one only the changes since", async () => {
    // A book that does not change: every answer stands at the same cursor.
    const bridge = installFakeBridge({ get_transaction_changes: () => ({ ...changes([t(1, "2024-01-01")], [], true), epoch: 2, seq: 5 }) });
    const store = createAppStore();
    await store.getState().loadTransactions();
    await store.getState().loadTransactions({ account_id: 1 });
    await store.getState().loadTransactions({ account_id: 1 });
    // A third filter lets the second go (nobody shows it); the unfiltered list is always kept.
    await store.getState().loadTransactions({ tag: "x" });
    await store.getState().loadTransactions({ account_id: 1 });
    await store.getState().loadTransactions();
    const since = bridge.calls.map((call) => [call.args.filter, call.args.since]);
    expect(since).toEqual([
      [{}, null],
      [{ account_id: 1 }, null],
      [{ account_id: 1 }, { epoch: 2, seq: 5 }],
      [{ tag: "x" }, null],
      [{ account_id: 1 }, null],
      [{}, { epoch: 2, seq: 5 }],
    ]);
  });

  it("keeps a watched filter's list apart from the store's field and brings it up to date when another load finds changes", async () => {
    const expense = t(1, "2024-01-01");
    const income = t(2, "2024-02-01", { type: "income" });
    const added = t(3, "2024-03-01");
    const answer = (filter: { txn_type?: string }, since: unknown): TransactionChanges => {
      if (since === null) return { ...changes(filter.txn_type ? [expense] : [income, expense], [], true), epoch: 1, seq: 1 };
      return { ...changes([added]), epoch: 1, seq: 2 };
    };
    const bridge = installFakeBridge({
      get_transaction_changes: (args: Record<string, unknown>) => answer(args.filter as { txn_type?: string }, args.since),
    });
    const store = createAppStore();
    const state = store.session.list;
    const expenses = { txn_type: "expense" as const };
    let told = 0;
    const stop = watchTransactionList(state, filterKey(expenses), () => told++);
    await store.getState().loadTransactions();
    await store.getState().loadTransactions(expenses);
    expect(ids(keptTransactionList(state, expenses)!)).toEqual([1]);

    // Another page's re-load after a write asks for every row: the store's field takes it, and the
    // watched list is asked for its own changes since its cursor.
    await store.getState().loadTransactions();
    await vi.waitFor(() => expect(ids(keptTransactionList(state, expenses)!)).toEqual([3, 1]));
    expect(ids(store.getState().transactions)).toEqual([3, 2, 1]);
    expect(told).toBe(2);
    expect(bridge.calls.at(-1)?.args).toEqual({ filter: expenses, since: { epoch: 1, seq: 1 } });

    // Once nobody watches it, another filter's list lets it go.
    stop();
    await store.getState().loadTransactions({ tag: "x" });
    expect(keptTransactionList(state, expenses)).toBeNull();
  });

  it("goes back from a filtered list to every row with only the changes since the unfiltered one", async () => {
    const answers: TransactionChanges[] = [
      { ...changes([t(2, "2024-02-01"), t(1, "2024-01-01")], [], true), epoch: 3, seq: 4 },
      { ...changes([t(1, "2024-01-01")], [], true), epoch: 3, seq: 4 },
      { ...changes([t(3, "2024-03-01")]), epoch: 3, seq: 6 },
    ];
    const bridge = installFakeBridge({ get_transaction_changes: () => answers.shift() });
    const store = createAppStore();
    await store.getState().loadTransactions();
    const whole = store.getState().transactions;
    await store.getState().loadTransactions({ search_query: "x" });
    expect(ids(store.getState().transactions)).toEqual([1]);
    await store.getState().loadTransactions();
    expect(ids(store.getState().transactions)).toEqual([3, 2, 1]);
    expect(store.getState().transactions[1]).toBe(whole[0]);
    expect(bridge.calls.map((call) => call.args.since)).toEqual([null, null, { epoch: 3, seq: 4 }]);
  });

  it("shares one request between identical loads in flight, but never across another call", async () => {
    const bridge = installFakeBridge({ get_transactions: [t(1, "2024-01-01")] });
    bridge.hold("get_transaction_changes", "get_accounts");
    const store = createAppStore();
    const loads = [store.getState().loadTransactions(), store.getState().loadTransactions(), store.getState().loadAccounts()];
    const afterWrite = store.getState().createTransaction({} as never).catch(() => undefined);
    const fresh = store.getState().loadAccounts();
    bridge.release();
    await Promise.all([...loads, afterWrite, fresh]);
    // The two loads asked together share a request; the read asked after the write gets its own.
    expect(bridge.commands().slice(0, 4)).toEqual(["get_transaction_changes", "get_accounts", "create_transaction", "get_accounts"]);
  });

  it.each([
    ["a short list", 2],
    ["a list long enough to be made records a slice at a time", 12000],
  ])("lets a load asked while the whole list is on its way wait for it and ask only for the changes since: %s", async (_, n) => {
    const whole = Array.from({ length: n }, (_, i) => t(n - i, "2024-01-01"));
    const answers: TransactionChanges[] = [
      { ...changes(whole, [], true), epoch: 4, seq: 9 },
      { ...changes([t(n + 1, "2024-03-01")]), epoch: 4, seq: 10 },
    ];
    const bridge = installFakeBridge({ get_transaction_changes: () => answers.shift() });
    bridge.hold("get_transaction_changes");
    const store = createAppStore();
    const first = store.getState().loadTransactions();
    await store.getState().fetchLedger(1); // a call between the two: no request is shared across it
    const second = store.getState().loadTransactions();
    bridge.release();
    await first;
    await second;
    const listCalls = bridge.calls.filter((call) => call.cmd === "get_transaction_changes");
    expect(listCalls.map((call) => call.args.since)).toEqual([null, { epoch: 4, seq: 9 }]);
    expect(store.getState().transactions).toEqual([t(n + 1, "2024-03-01"), ...whole]);
  });

  it("merges a change answer of many rows into the held list, whole or not", async () => {
    // As after a large CSV import: a held list, then a change answer of 12,000 new rows that removes one.
    const held = [t(3, "2024-03-01"), t(2, "2024-02-01"), t(1, "2024-01-01")];
    const imported = Array.from({ length: 12000 }, (_, i) => t(100 + i, i % 2 ? "2024-02-15" : "2023-12-01"));
    const answers: TransactionChanges[] = [
      { ...changes(held, [], true), epoch: 5, seq: 1 },
      { ...changes(imported, [2]), epoch: 5, seq: 2 },
    ];
    installFakeBridge({ get_transaction_changes: () => answers.shift() });
    const store = createAppStore();
    await store.getState().loadTransactions();
    await store.getState().loadTransactions();
    const expected = [held[0], ...imported.filter((r) => r.txn_date === "2024-02-15").sort((a, b) => b.id - a.id), held[2],
      ...imported.filter((r) => r.txn_date === "2023-12-01").sort((a, b) => b.id - a.id)];
    expect(ids(store.getState().transactions)).toEqual(ids(expected));
  });

  it("drops a search's answer that a later search has overtaken, neither decoded nor shown, and shows the later one", async () => {
    const whole = [t(3, "2024-03-01"), t(2, "2024-02-01"), t(1, "2024-01-01")];
    const bridge = installFakeBridge({
      get_transaction_changes: (args: Record<string, unknown>) => {
        const query = (args.filter as { search_query?: string }).search_query;
        return changes(query === undefined ? whole : query === "d" ? whole.slice(0, 2) : whole.slice(0, 1), [], true);
      },
    });
    const store = createAppStore();
    await store.getState().loadTransactions();
    const shown: number[][] = [];
    store.subscribe((state) => shown.push(ids(state.transactions)));
    bridge.hold("get_transaction_changes");
    const first = store.getState().loadTransactions({ search_query: "d" });
    const second = store.getState().loadTransactions({ search_query: "do" });
    bridge.release();
    await Promise.all([first, second]);
    expect(shown).toEqual([[3]]);
    // Neither answer waited for the other: both were asked for at once.
    expect(bridge.calls.filter((call) => call.cmd === "get_transaction_changes")).toHaveLength(3);
  });
});
