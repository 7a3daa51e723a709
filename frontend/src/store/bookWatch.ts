// Another program on the same book (a second window, a restore or a wipe made there) changes what this
// window shows without telling it. The window asks the back end about once a second whether the book
// changed since it last asked (`check_book_changes`: the connection's data version, which moves only for
// other programs' writes, and the mark a restore or a wipe leaves). A plain change reads again everything
// the store holds; a replaced book is taken as after a restore of this window's own: the settings first,
// then the lock screen when the book has a PIN, or every collection.
import type { StoreAccess } from "./access";
import { errorMessage, hasBridge } from "./invoke";
import { COLLECTION_LOADS, type LoadName } from "./loadTable";
import { runReloads } from "./runners";

/** How often the window asks; a change elsewhere shows within two of these. */
export const BOOK_WATCH_INTERVAL_MS = 1000;

/** What a change elsewhere makes the window read again: every collection, and the backup list. */
export const BOOK_CHANGE_RELOADS: readonly LoadName[] = [...COLLECTION_LOADS, "loadBackups"];

/**
 * After a replaced book's settings are in: the lock screen when it has a PIN (its collections are read
 * once the PIN is accepted), otherwise every collection again.
 */
export async function reloadReplacedBook(api: StoreAccess): Promise<void> {
  if (api.get().settings?.has_pin) {
    api.set({ isUnlocked: false });
    return;
  }
  await runReloads(api, BOOK_CHANGE_RELOADS);
}

async function rereadSettings(api: StoreAccess): Promise<boolean> {
  try {
    api.set({ settings: await api.session.calls.invoke("get_app_settings") });
    return true;
  } catch (err) {
    api.set({ error: errorMessage(err) });
    return false;
  }
}

/**
 * One question to the back end and what follows from its answer. `startUnlocked` opens a window that
 * was locked on a book replaced by one without a PIN, as a start would. Never throws.
 */
export async function checkBookChanges(api: StoreAccess, startUnlocked: () => Promise<void>): Promise<void> {
  if (!hasBridge()) return;
  let answer;
  try {
    answer = await api.session.calls.invokeShared("check_book_changes");
  } catch {
    return; // asked again in a moment; a connection that fails shows in the next load anyway
  }
  if (!answer?.changed) return;
  const wasUnlocked = api.get().isUnlocked;
  // Locked on the same book, nothing shows: the collections are read once the PIN is accepted.
  if (!answer.replaced && !wasUnlocked) return;
  if (!(await rereadSettings(api))) return;
  api.set({ bookChanges: api.get().bookChanges + 1 });
  if (!answer.replaced) {
    await runReloads(api, BOOK_CHANGE_RELOADS);
  } else if (!wasUnlocked && !api.get().settings?.has_pin) {
    api.set({ isUnlocked: true });
    await startUnlocked();
  } else {
    await reloadReplacedBook(api);
  }
}
