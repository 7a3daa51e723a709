// A stand-in for the desktop bridge: records every call and answers from a table of handlers.
// A handler that throws makes the call reject with what it threw, as the real bridge rejects with
// the back end's plain error text.
import { act } from "@testing-library/react";
import type { AppSettings, Transaction, TransactionChanges } from "../store/types";

export interface BridgeCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Handler = unknown | ((args: Record<string, unknown>) => unknown);

export const TEST_SETTINGS: AppSettings = {
  id: 1,
  base_currency: "INR",
  has_pin: false,
  theme: "dark",
  last_backup_at: null,
  last_networth_snapshot_at: null,
  notify_os: true,
  notify_advance_days: 1,
  last_notification_check_at: null,
};

// What a freshly opened, healthy back end answers where a list or null would mislead the store.
const DEFAULT_ANSWERS: Record<string, Handler> = {
  get_startup_status: null,
  get_app_settings: () => ({ ...TEST_SETTINGS }),
  process_recurring_rules: 0,
  check_and_snapshot_net_worth: false,
  check_and_run_daily_backup: null,
  verify_pin: { valid: true, lockout_seconds: 0, remaining_attempts: 5 },
  get_transaction_debt: null,
};

export interface FakeBridge {
  calls: BridgeCall[];
  commands: () => string[];
  /** Calls of these commands stay pending until `release` is called. */
  hold: (...cmds: string[]) => void;
  release: () => void;
  pendingCount: () => number;
}

export function installFakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const calls: BridgeCall[] = [];
  const held = new Set<string>();
  let pending: Array<() => void> = [];
  const answers = { ...DEFAULT_ANSWERS, ...handlers };

  window.__TAVRINE_IPC__ = {
    invoke(cmd, args) {
      calls.push({ cmd, args });
      const answerOf = (name: string, given: typeof args) => {
        const handler = name in answers ? answers[name] : name.startsWith("get_") ? [] : null;
        return typeof handler === "function" ? (handler as (a: typeof args) => unknown)(given) : handler;
      };
      // Tests describe the transaction list as `get_transactions` answers it; the store asks for it as
      // changes, which a fake answers whole every time.
      const answer = () =>
        cmd === "get_transaction_changes" && !(cmd in answers)
          ? fullTransactionChanges(answerOf("get_transactions", { filter: args.filter }) as Transaction[])
          : answerOf(cmd, args);
      if (!held.has(cmd)) return new Promise((resolve) => resolve(answer()));
      return new Promise((resolve, reject) => {
        pending.push(() => {
          try {
            resolve(answer());
          } catch (err) {
            reject(err);
          }
        });
      });
    },
  };

  return {
    calls,
    commands: () => calls.map((call) => call.cmd),
    hold: (...cmds) => cmds.forEach((cmd) => held.add(cmd)),
    release: () => {
      held.clear();
      const waiting = pending;
      pending = [];
      waiting.forEach((resume) => resume());
    },
    pendingCount: () => pending.length,
  };
}

let fakeEpoch = 0;

/** A whole list as the change command answers it, in a new epoch each time. */
export function fullTransactionChanges(list: Transaction[]): TransactionChanges {
  const fields = (list.length > 0 ? Object.keys(list[0]) : []) as (keyof Transaction)[];
  return { epoch: ++fakeEpoch, seq: 0, full: true, fields, rows: list.map((t) => fields.map((f) => t[f])), removed: [] };
}

export function removeFakeBridge() {
  delete window.__TAVRINE_IPC__;
}

/**
 * Lets every already-settled promise chain run on, then has React finish the renders they scheduled:
 * outside act() React's scheduler may leave a render for a later task on a busy machine.
 */
export async function flush() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}
