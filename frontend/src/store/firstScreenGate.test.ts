import { waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { makeTransaction } from "../test/records";
import { FirstScreenGate } from "./firstScreenGate";
import { createAppStore } from "./useAppStore";

const LIST = "get_transaction_changes";
const RECENT_ROWS = [6, 5, 4, 3, 2, 1].map((id) => makeTransaction(id));

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

// The root tells the store whether it shows the main layout each time that changes, and once more as it
// mounts over the splash that the early start already reported: "not shown" may come again while the
// start-up's list read waits, and the read still goes out once the layout shows, and only then.
describe("the start-up's list read and the main layout", () => {
  it.each([
    { name: "the root mounting over the splash", before: [false], meanwhile: [false] },
    { name: "a layout hidden again before the start", before: [true, false], meanwhile: [] },
    { name: "a layout hidden again before the start, and the root mounting", before: [true, false], meanwhile: [false] },
  ])("$name", async ({ before, meanwhile }) => {
    const bridge = installFakeBridge({ get_transactions: RECENT_ROWS });
    const store = createAppStore();
    for (const shown of before) store.getState().setMainLayoutShown(shown);
    const started = store.getState().initApp();
    await waitFor(() => expect(store.getState().isLoading).toBe(false));
    for (const shown of meanwhile) store.getState().setMainLayoutShown(shown);
    await flush();
    expect(bridge.commands()).not.toContain(LIST);

    store.getState().setMainLayoutShown(true);
    await waitFor(() => expect(bridge.commands()).toContain(LIST));
    await started;
    expect(bridge.commands().filter((cmd) => cmd === LIST)).toHaveLength(1);
  });

  it("lets every read that waits go once the layout shows", async () => {
    installFakeBridge({ get_transactions: RECENT_ROWS });
    const store = createAppStore();
    store.getState().setMainLayoutShown(false);
    const done: number[] = [];
    const loads = [1, 2].map((n) => store.getState().loadAllCollections().then(() => done.push(n)));
    await flush();
    expect(done).toEqual([]);
    store.getState().setMainLayoutShown(true);
    await waitFor(() => expect(done.sort()).toEqual([1, 2]));
    await Promise.all(loads);
  });
});

describe("the gate's wait for the main layout", () => {
  it("holds its waiters through a second \"not shown\" and lets them all go once it shows", async () => {
    const gate = new FirstScreenGate();
    expect(gate.untilMainLayoutShown()).toBeNull(); // no root draws the screens
    gate.setMainLayoutShown(false);
    const released: number[] = [];
    const waits = [1, 2].map((n) => gate.untilMainLayoutShown()!.then(() => released.push(n)));
    gate.setMainLayoutShown(false);
    await flush();
    expect(released).toEqual([]);
    gate.setMainLayoutShown(true);
    await Promise.all(waits);
    expect(released).toEqual([1, 2]);
    expect(gate.untilMainLayoutShown()).toBeNull();
  });
});
