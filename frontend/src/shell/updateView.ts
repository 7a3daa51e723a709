// What the update banner and the settings card show, derived from the store's update fields only,
// so that both always tell the same state.
import type { StoreFields } from "../store/fields";
import { APP_VERSION } from "./appInfo";

export type UpdateFields = Pick<
  StoreFields,
  | "updateInfo"
  | "isCheckingUpdate"
  | "isInstallingUpdate"
  | "updateInstallSuccess"
  | "updateError"
  | "dismissUpdateBanner"
  | "updateCheckFailed"
>;

export const pickUpdateFields = (s: UpdateFields): UpdateFields => ({
  updateInfo: s.updateInfo,
  isCheckingUpdate: s.isCheckingUpdate,
  isInstallingUpdate: s.isInstallingUpdate,
  updateInstallSuccess: s.updateInstallSuccess,
  updateError: s.updateError,
  dismissUpdateBanner: s.dismissUpdateBanner,
  updateCheckFailed: s.updateCheckFailed,
});

export const DEFAULT_BANNER_NOTES = "A new release is ready with the latest improvements and fixes.";
export const INSTALLED_NOTE = "The new version is installed. Restart Tavrine to start using it.";
export const DEFAULT_CARD_NOTES = "A new release of Tavrine is available from the official release repository.";
export const LATEST_RELEASE_NOTE = "You are running the latest release of Tavrine. It checks for updates automatically.";
export const CHECK_FAILED_NOTE = "The last update check could not reach the release feed. Check your connection and try again.";

export const isOffered = (f: UpdateFields) => f.updateInfo?.has_update === true;

export const bannerShown = (f: UpdateFields) => isOffered(f) && !f.dismissUpdateBanner;

export function bannerNotes(f: UpdateFields): string {
  if (f.updateInstallSuccess) return INSTALLED_NOTE;
  return f.updateInfo?.release_notes || DEFAULT_BANNER_NOTES;
}

export interface CardBadge {
  tone: "offer" | "current" | "failed";
  text: string;
}

/** A failed check with nothing offered must not claim the program is up to date. */
export function cardBadge(f: UpdateFields): CardBadge {
  if (isOffered(f)) return { tone: "offer", text: `Update Available: v${f.updateInfo!.latest_version}` };
  if (f.updateCheckFailed && !f.updateInfo) return { tone: "failed", text: "Update Check Failed" };
  return { tone: "current", text: `Up to Date (v${f.updateInfo?.current_version ?? APP_VERSION})` };
}

export function cardNotes(f: UpdateFields): string | null {
  if (isOffered(f)) return f.updateInfo!.release_notes || DEFAULT_CARD_NOTES;
  if (f.updateCheckFailed) return null;
  return LATEST_RELEASE_NOTE;
}

export type CardAction = "restart" | "install" | "check";

export interface CardButton {
  action: CardAction;
  label: string;
  disabled: boolean;
  spinning: boolean;
}

export function cardButton(f: UpdateFields): CardButton {
  if (f.updateInstallSuccess) return { action: "restart", label: "Restart to Apply", disabled: false, spinning: false };
  if (isOffered(f)) {
    const busy = f.isInstallingUpdate;
    return { action: "install", label: busy ? "Installing..." : `Install v${f.updateInfo!.latest_version}`, disabled: busy, spinning: busy };
  }
  const busy = f.isCheckingUpdate;
  return { action: "check", label: busy ? "Checking..." : "Check for Updates", disabled: busy, spinning: busy };
}
