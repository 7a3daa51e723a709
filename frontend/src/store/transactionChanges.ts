// The transaction list is kept in step with the back end by changes, not by moving the whole list: a
// load sends the cursor of the list the store holds and receives only the rows written since, which are
// merged into exactly the list a full answer would give (same rows, same order: latest date first, then
// highest id first). Without a cursor the answer holds every row.
import type { FirstScreenGate } from "./firstScreenGate";
import type { BridgeCalls } from "./invoke";
import { decodeRows, decodeRowsInSlices } from "./tableRecords";
import type { Id, Transaction, TransactionChanges, TransactionCursor, TransactionFilter } from "./types";

interface Held {
  filterKey: string;
  filter: TransactionFilter;
  cursor: TransactionCursor;
  list: Transaction[];
}

/** What a store keeps of its list loads (in its session). */
export interface TransactionListState {
  // The lists read so far, by filter, each exact at its cursor (lists are never changed in place): the
  // unfiltered one, every list a page watches, and the one read last. A load of a kept list asks only
  // for the changes since it; going back from a search to every row reads no whole list again.
  kept: Map<string, Held>;
  // Who shows the list of a filter (the Transactions page): told when it changes. A watched list is
  // brought up to its newest cursor whenever another load of the list finds the journal moved, so a
  // change made anywhere reaches it, and no other load ever replaces it.
  watchers: Map<string, Set<() => void>>;
  // The whole reads (no cursor) on their way, by filter. A second load of the same list waits for it and
  // then asks only for what changed since: two whole reads of a long list never run side by side.
  wholeReads: Map<string, Promise<unknown>>;
  // The filter of the load asked for last.
  newestKey: string | null;
}

export function createTransactionListState(): TransactionListState {
  return { kept: new Map(), watchers: new Map(), wholeReads: new Map(), newestKey: null };
}

/** Forgets every list read (a store put back to its first state); watchers stay. */
export function forgetTransactionLists(state: TransactionListState): void {
  state.kept.clear();
  state.wholeReads.clear();
  state.newestKey = null;
}

/** What loading the list needs of a store. */
export interface ListAccess {
  get: () => { transactions: Transaction[] };
  set: (partial: { transactions: Transaction[] }) => void;
  session: { list: TransactionListState; calls: BridgeCalls; firstScreen: FirstScreenGate };
}

const UNFILTERED_KEY = filterKey({});

/** The one name of a filter, whatever the order of its keys. */
export function filterKey(filter: TransactionFilter): string {
  const entries = Object.entries(filter).filter(([, v]) => v !== undefined);
  entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return JSON.stringify(entries);
}

// A whole answer this long (every row of a ten-year book: 100,000 rows) is made records a slice at a time.
const SLICED_FROM_ROWS = 10000;

// SQLite orders text by its UTF-8 bytes, which is the order of code points; UTF-16 code units agree
// with it except where a surrogate meets a unit at U+E000 or above.
function compareText(a: string, b: string): number {
  if (a === b) return 0;
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x === y) continue;
    const surrogate = (c: number) => c >= 0xd800 && c <= 0xdfff;
    if (!surrogate(x) && !surrogate(y)) return x - y;
    return (a.codePointAt(i) ?? 0) - (b.codePointAt(i) ?? 0);
  }
  return a.length - b.length;
}

/** Negative when `a` comes first in the list. */
export function listOrder(a: Transaction, b: Transaction): number {
  const byDate = compareText(b.txn_date, a.txn_date);
  return byDate !== 0 ? byDate : b.id - a.id;
}

/** The held list with the answer applied; the same array when nothing changed. */
export function applyChanges(base: Transaction[], changes: TransactionChanges): Transaction[] {
  const rows = decodeRows<Transaction>(changes);
  if (changes.full) return rows;
  if (rows.length === 0 && changes.removed.length === 0) return base;
  const drop = new Set<Id>(changes.removed);
  for (const row of rows) drop.add(row.id);
  const fresh = [...rows].sort(listOrder);
  const out: Transaction[] = [];
  let k = 0;
  for (const old of base) {
    if (drop.has(old.id)) continue;
    while (k < fresh.length && listOrder(fresh[k], old) < 0) out.push(fresh[k++]);
    out.push(old);
  }
  while (k < fresh.length) out.push(fresh[k++]);
  return out;
}

function newer(a: TransactionCursor, b: TransactionCursor): boolean {
  return a.epoch !== b.epoch ? a.epoch > b.epoch : a.seq >= b.seq;
}

/** The list of `filter` as last read, exact at its cursor; null when it has not been read (or was let go). */
export function keptTransactionList(state: TransactionListState, filter: TransactionFilter): Transaction[] | null {
  return state.kept.get(filterKey(filter))?.list ?? null;
}

/** Calls `onChange` whenever the kept list of the filter named `key` changes; returns the call that stops it. */
export function watchTransactionList(state: TransactionListState, key: string, onChange: () => void): () => void {
  let set = state.watchers.get(key);
  if (!set) state.watchers.set(key, (set = new Set()));
  set.add(onChange);
  return () => {
    set.delete(onChange);
    if (set.size === 0 && state.watchers.get(key) === set) state.watchers.delete(key);
  };
}

function notify(state: TransactionListState, key: string) {
  for (const onChange of [...(state.watchers.get(key) ?? [])]) onChange();
}

// Keeps `held` when it stands at a newer cursor than the list kept for its filter, and lets go of every
// list that is neither unfiltered, watched, nor this one.
function keep(state: TransactionListState, held: Held) {
  const kept = state.kept.get(held.filterKey);
  if (kept && !newer(held.cursor, kept.cursor)) return;
  state.kept.set(held.filterKey, held);
  for (const key of [...state.kept.keys()])
    if (key !== held.filterKey && key !== UNFILTERED_KEY && !state.watchers.has(key)) state.kept.delete(key);
  if (kept?.list !== held.list) notify(state, held.filterKey);
}

async function decodeAnswer(base: Held | null, changes: TransactionChanges): Promise<Transaction[]> {
  return changes.full && changes.rows.length >= SLICED_FROM_ROWS
    ? decodeRowsInSlices<Transaction>(changes)
    : applyChanges(base ? base.list : [], changes);
}

// Brings every watched list other than `except` up to `cursor`, with the changes since its own.
function refreshWatched(api: ListAccess, except: string, cursor: TransactionCursor) {
  const state = api.session.list;
  for (const key of state.watchers.keys()) {
    const held = state.kept.get(key);
    if (key === except || !held || newer(held.cursor, cursor)) continue;
    void api.session.calls
      .invokeShared("get_transaction_changes", { filter: held.filter, since: held.cursor })
      .then(async (changes) => {
        const list = await decodeAnswer(held, changes);
        keep(state, { ...held, cursor: { epoch: changes.epoch, seq: changes.seq }, list });
      })
      .catch(() => undefined); // the page's own next load reports what is wrong
  }
}

/** The list for `filter` as it stands now, built from the kept list and the changes since it. */
export async function loadTransactionList(api: ListAccess, filter: TransactionFilter): Promise<Transaction[]> {
  const key = filterKey(filter);
  const state = api.session.list;
  const { wholeReads } = state;
  state.newestKey = key;
  // A filtered list that a load of another filter has overtaken (a search typed on) is never waited for,
  // decoded or shown: the store keeps what it holds. Every row is always taken in, as a base for changes.
  const overtaken = () => key !== UNFILTERED_KEY && state.newestKey !== key;
  let base: Held | null;
  for (;;) {
    const running = wholeReads.get(key);
    if (running) {
      try {
        await running; // resumes after the load that made it has kept its list (below)
      } catch {
        // that load reports its own failure; this one reads the whole list again
      }
    }
    if (overtaken()) return api.get().transactions;
    base = state.kept.get(key) ?? null;
    const drawing = base ? null : api.session.firstScreen.untilDrawn();
    if (!drawing) break;
    await drawing;
  }
  const request = api.session.calls.invokeShared("get_transaction_changes", { filter, since: base ? base.cursor : null });
  const held = base;
  const settled = request.then(async (changes) => {
    if (overtaken()) return api.get().transactions;
    const list = await decodeAnswer(held, changes);
    if (overtaken()) return api.get().transactions;
    const cursor = { epoch: changes.epoch, seq: changes.seq };
    // Answers come back in the order they were asked for; an older one never replaces a newer list.
    keep(state, { filterKey: key, filter, cursor, list });
    const current = state.kept.get(key)!.list;
    // Put in the store here, before anything waiting on this read resumes, so that a load that waited
    // finds this list kept and asks only for the changes since it. (The load action sets the same list.)
    api.set({ transactions: current });
    refreshWatched(api, key, cursor);
    return current;
  });
  if (!base) {
    // What waits for a whole read resumes once its list is kept, decoded to the last row.
    wholeReads.set(key, settled);
    const forget = () => {
      if (wholeReads.get(key) === settled) wholeReads.delete(key);
    };
    settled.then(forget, forget);
  }
  return settled;
}
