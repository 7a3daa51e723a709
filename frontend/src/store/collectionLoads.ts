// How the collections are read after start-up, unlock and PIN creation, and which of them are still on
// their way.
//
// Every collection but the transaction list is small: they are asked for at once, and the first screen
// waits for all of them. The list can hold 100,000 rows; reading, parsing and decoding it holds the
// window for a second, so it is asked for only once the first screen has been drawn. Until a collection
// is in, it is listed in `collectionsArriving`, and whatever shows it waits (a page or a card shows its
// loading state): nothing is ever drawn from a collection that has not arrived. Meanwhile the dashboard's
// few recent rows come from a small read of the latest days (`recentTransactions`). A book with too few
// rows in those days is a short one (or one long left alone): its list is asked for at once instead, and
// the dashboard's rows come from it.
import type { StoreAccess } from "./access";
import type { FieldName } from "./fields";
import { COLLECTION_LOADS, loadTable, type LoadName } from "./loadTable";
import { todayIso } from "../format";
import { runReloads } from "./runners";

/** How many of the latest transactions the dashboard shows. */
export const RECENT_TRANSACTION_COUNT = 5;

const LIST_LOAD: LoadName = "loadTransactions";

/** What the first screen waits for: every collection load but the transaction list. */
export const FIRST_SCREEN_LOADS: readonly LoadName[] = COLLECTION_LOADS.filter((name) => name !== LIST_LOAD);

const fieldOf = (name: LoadName): FieldName => loadTable[name].field;

/** The fields the collection loads fill, in their order. */
export const COLLECTION_FIELDS: readonly FieldName[] = COLLECTION_LOADS.map(fieldOf);

function markArriving(api: StoreAccess, fields: readonly FieldName[]) {
  const arriving = new Set([...api.get().collectionsArriving, ...fields]);
  api.set({ collectionsArriving: [...arriving] });
}

function markArrived(api: StoreAccess, field: FieldName) {
  const arriving = api.get().collectionsArriving;
  if (arriving.includes(field)) api.set({ collectionsArriving: arriving.filter((f) => f !== field) });
}

// Each load takes its field off the arriving list once it has settled, failed or not: a failed load keeps
// the field as it was, as it always has.
async function loadMarking(api: StoreAccess, names: readonly LoadName[]) {
  await runReloads(
    api,
    names.map((name) => async (a: StoreAccess) => {
      try {
        await (a.get()[name] as () => Promise<unknown>)();
      } finally {
        markArrived(a, fieldOf(name));
      }
    }),
  );
}

// The list is ordered by date (as text), latest first, then by id: the rows dated on or after a day are
// exactly the list's first rows. Once such a read holds enough of them, they are the list's first rows;
// a day further back is tried when it does not. Past the last one the dashboard waits for the list.
const RECENT_WINDOWS_DAYS = [31, 400];

function daysAgo(days: number): string {
  const now = new Date();
  return todayIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() - days));
}

/** Whether the recent rows are in, or the dashboard has to wait for the list; "moot" once the list is in. */
type RecentRead = "found" | "short" | "moot";

async function readRecentTransactions(api: StoreAccess): Promise<RecentRead> {
  for (const days of RECENT_WINDOWS_DAYS) {
    if (!api.get().collectionsArriving.includes("transactions")) return "moot";
    let rows;
    try {
      rows = await api.session.calls.invokeShared("get_transactions", { filter: { start_date: daysAgo(days) } });
    } catch {
      return "moot"; // the list's own load reports what is wrong; the card waits for it
    }
    if (rows.length >= RECENT_TRANSACTION_COUNT) {
      api.set({ recentTransactions: rows.slice(0, RECENT_TRANSACTION_COUNT) });
      return "found";
    }
  }
  return "short";
}

/** Resolves once the window has drawn its next frame, or at once where nothing draws frames. */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== "function") setTimeout(resolve, 0);
    else requestAnimationFrame(() => setTimeout(resolve, 0));
  });
}

export interface CollectionLoadOptions {
  /** Told when everything the first screen shows is in; the transaction list follows after a frame. */
  onFirstScreen?: () => void;
}

export interface StartupSteps {
  /**
   * The maintenance steps, started before any read is sent and run beside the reads. They are given the
   * loads of `heldBack`, to send once their own writes are sent. The first screen waits for the steps but
   * not for those loads: what shows them waits for them itself, while the screen around it is drawn.
   */
  maintenance?: (loadHeldBack: () => Promise<void>) => Promise<unknown>;
  /** First-screen loads that read what the maintenance steps write. */
  heldBack?: readonly LoadName[];
  /** Started once the first screen's collections are in; only the end waits for it. */
  afterFirstScreen?: () => Promise<unknown>;
}

/**
 * The collection loads of a start: the maintenance steps first (their reads held back behind their
 * writes), then the small read of the recent rows (sent first of the reads, so answered first), then the
 * other small collections all at once; once they and the maintenance steps are in, the first screen shows;
 * once the held-back reads are in too, `afterFirstScreen` starts; and after the frame that shows that
 * screen the transaction list is asked for.
 * When the small read comes up short, the list is asked for as soon as it does, and nothing holds it
 * back. Resolves once everything is in.
 */
export async function loadCollections(api: StoreAccess, options: CollectionLoadOptions & StartupSteps = {}) {
  const held = options.heldBack ?? [];
  let heldLoads: Promise<void> | null = null;
  const loadHeldBack = () => (heldLoads ??= loadMarking(api, held));
  const maintained = options.maintenance ? options.maintenance(loadHeldBack) : loadHeldBack();
  let list: Promise<void> | null = null;
  const loadList = () => (list ??= loadMarking(api, [LIST_LOAD]));
  const recent = readRecentTransactions(api).then((read) => {
    if (read !== "short") return;
    api.session.firstScreen.letListReadsThrough();
    return loadList();
  });
  await Promise.all([loadMarking(api, FIRST_SCREEN_LOADS.filter((name) => !held.includes(name))), maintained]);
  options.onFirstScreen?.();
  // The held-back reads follow the maintenance's writes; what starts after the first screen follows both.
  await heldLoads;
  const after = options.afterFirstScreen?.();
  // The list waits until the first screen is committed (its page then holds whole list reads while it
  // draws in steps) and drawn; a busy machine can have the data in before React has drawn anything.
  await api.session.firstScreen.untilMainLayoutShown();
  await afterNextFrame();
  await Promise.all([loadList(), recent, after]);
}

/** Marks every collection as on its way, from before the maintenance steps run until its load is in. */
export function markCollectionsArriving(api: StoreAccess) {
  markArriving(api, COLLECTION_FIELDS);
  api.set({ recentTransactions: null });
  api.session.firstScreen.forgetListReadsLetThrough();
}

/** A selector: whether any of `fields` is still on its way. */
export const anyArriving =
  (fields: readonly FieldName[]) =>
  (state: { collectionsArriving: readonly FieldName[] }): boolean =>
    fields.some((field) => state.collectionsArriving.includes(field));
