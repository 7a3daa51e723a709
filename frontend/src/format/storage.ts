// Interface preferences live in the web view's local storage, never in the database.

export const STORAGE_KEYS = {
  privacyMode: "tavrine_privacy_mode",
  baseCurrency: "tavrine_base_currency",
  numberFormat: "tavrine_number_format",
  dateFormat: "tavrine_date_format",
  desktopTheme: "tavrine_desktop_theme",
  wizardCompleted: "tavrine_wizard_completed",
  autolockMinutes: "tavrine_autolock_minutes",
  blurOnUnfocus: "tavrine_blur_on_unfocus",
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

/** The base currency while none is known: no settings record yet, or one that names none. */
export const FALLBACK_BASE_CURRENCY = "INR";

/** Fired on the window (no data) when a display preference changed and must be read again. */
export const FORMAT_CHANGED_EVENT = "tavrine_format_changed";

/** Fired on the window by the settings page to ask the root to open the quick-setup wizard. */
export const OPEN_WIZARD_EVENT = "open_tavrine_wizard";

function storage(): Storage | null {
  return typeof window !== "undefined" && window.localStorage ? window.localStorage : null;
}

/** The stored text, or the fallback when nothing is stored or the storage refuses access. Never throws. */
export function readLocalStorage(key: string, fallback: string | null = null): string | null {
  try {
    const store = storage();
    if (!store) return fallback;
    return store.getItem(key) ?? fallback;
  } catch (err) {
    console.warn("[Tavrine] localStorage read denied for key: " + key, err);
    return fallback;
  }
}

/** Stores the text; a refusal is reported on the console and swallowed. */
export function writeLocalStorage(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch (err) {
    console.warn("[Tavrine] localStorage write denied for key: " + key, err);
  }
}

// The formatters read their settings at every call; a refused storage just means the defaults,
// and warning on every formatted amount would flood the console.
export function readPreference(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function fireFormatChanged(): void {
  try {
    window.dispatchEvent(new Event(FORMAT_CHANGED_EVENT));
  } catch {
    // No listener depends on it for correctness: every formatter re-reads its settings.
  }
}

/** The base currency the formatters fall back to: the stored copy of the settings', else the fallback. */
export function storedBaseCurrency(): string {
  return readPreference(STORAGE_KEYS.baseCurrency)?.trim() || FALLBACK_BASE_CURRENCY;
}
