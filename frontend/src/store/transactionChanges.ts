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
  cursor: TransactionCursor;
  list: Transaction[];
}

/** What a store keeps of its list loads (in its session). */
export interface TransactionListState {
  // The last list this module gave the store, with the cursor it stands at. Only that very list (the same
  // array) is patched: whatever else the store holds is replaced by a full answer.
  held: Held | null;
  // The last unfiltered list with its cursor, kept while a filtered one is shown (a search on the
  // Transactions page): going back to every row then asks only for the changes since it, instead of
  // reading and parsing the whole list again. Lists are never changed in place, so it stays exact at its
  // cursor.
  unfiltered: Held | null;
  // The whole reads (no cursor) on their way, by filter. A second load of the same list waits for it and
  // then asks only for what changed since: two whole reads of a long list never run side by side.
  wholeReads: Map<string, Promise<unknown>>;
  // The filter of the load asked for last.
  newestKey: string | null;
}

export function createTransactionListState(): TransactionListState {
  return { held: null, unfiltered: null, wholeReads: new Map(), newestKey: null };
}

/** What loading the list needs of a store. */
export interface ListAccess {
  get: () => { transactions: Transaction[] };
  set: (partial: { transactions: Transaction[] }) => void;
  session: { list: TransactionListState; calls: BridgeCalls; firstScreen: FirstScreenGate };
}

const UNFILTERED_KEY = filterKey({});

function filterKey(filter: TransactionFilter): string {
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

/** The list for `filter` as it stands now, built from the held list and the changes since it. */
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
        await running; // resumes after the load that made it has put its list in the store (below)
      } catch {
        // that load reports its own failure; this one reads the whole list again
      }
    }
    if (overtaken()) return api.get().transactions;
    const held = state.held;
    base = held && held.filterKey === key && held.list === api.get().transactions ? held : null;
    if (!base && key === UNFILTERED_KEY) base = state.unfiltered;
    const drawing = base ? null : api.session.firstScreen.untilDrawn();
    if (!drawing) break;
    await drawing;
  }
  const request = api.session.calls.invokeShared("get_transaction_changes", { filter, since: base ? base.cursor : null });
  const held = base;
  const settled = request.then(async (changes) => {
    if (overtaken()) return api.get().transactions;
    const list =
      changes.full && changes.rows.length >= SLICED_FROM_ROWS
        ? await decodeRowsInSlices<Transaction>(changes)
        : applyChanges(held ? held.list : [], changes);
    if (overtaken()) return api.get().transactions;
    const cursor = { epoch: changes.epoch, seq: changes.seq };
    // Answers come back in the order they were asked for; an older one never replaces a newer list.
    const latest = state.held;
    if (!latest || latest.filterKey !== key || newer(cursor, latest.cursor)) state.held = { filterKey: key, cursor, list };
    const unfiltered = state.unfiltered;
    if (key === UNFILTERED_KEY && (!unfiltered || newer(cursor, unfiltered.cursor)))
      state.unfiltered = { filterKey: key, cursor, list };
    // Put in the store here, before anything waiting on this read resumes, so that a load that waited
    // finds this list held and asks only for the changes since it. (The load action sets the same list.)
    api.set({ transactions: list });
    return list;
  });
  if (!base) {
    // What waits for a whole read resumes once its list is in the store, decoded to the last row.
    wholeReads.set(key, settled);
    const forget = () => {
      if (wholeReads.get(key) === settled) wholeReads.delete(key);
    };
    settled.then(forget, forget);
  }
  return settled;
}
