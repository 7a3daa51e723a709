import { describe, expect, it } from "vitest";
import type { AppUpdateInfo } from "../store/types";
import { bannerNotes, bannerShown, cardBadge, cardButton, cardNotes, type UpdateFields } from "./updateView";

const OFFER: AppUpdateInfo = {
  has_update: true, current_version: "0.1.9", latest_version: "0.2.0", release_notes: "Faster reports",
  published_at: "2026-12-01", download_url: "https://example.invalid/t.tar.gz", install_mode: "in_app",
};
const CURRENT: AppUpdateInfo = { ...OFFER, has_update: false, latest_version: "0.1.9" };

const fields = (patch: Partial<UpdateFields>): UpdateFields => ({
  updateInfo: null, isCheckingUpdate: false, isInstallingUpdate: false, updateInstallSuccess: false,
  updateError: null, dismissUpdateBanner: false, updateCheckFailed: false, ...patch,
});

describe("update banner and settings card states", () => {
  // state, banner shown, card badge, card button label, button disabled
  it.each<[string, Partial<UpdateFields>, boolean, string, string, boolean]>([
    ["no result yet", {}, false, "Up to Date (v0.1.9)", "Check for Updates", false],
    ["checking", { isCheckingUpdate: true }, false, "Up to Date (v0.1.9)", "Checking...", true],
    ["up to date", { updateInfo: CURRENT }, false, "Up to Date (v0.1.9)", "Check for Updates", false],
    ["offered", { updateInfo: OFFER }, true, "Update Available: v0.2.0", "Install v0.2.0", false],
    ["installing", { updateInfo: OFFER, isInstallingUpdate: true }, true, "Update Available: v0.2.0", "Installing...", true],
    ["install failed", { updateInfo: OFFER, updateError: "Download failed." }, true, "Update Available: v0.2.0", "Install v0.2.0", false],
    ["installed, still offered", { updateInfo: OFFER, updateInstallSuccess: true }, true, "Update Available: v0.2.0", "Restart to Apply", false],
    ["installed, later check without offer", { updateInfo: CURRENT, updateInstallSuccess: true }, false, "Up to Date (v0.1.9)", "Restart to Apply", false],
    ["dismissed", { updateInfo: OFFER, dismissUpdateBanner: true }, false, "Update Available: v0.2.0", "Install v0.2.0", false],
    ["feed unreachable, nothing known", { updateCheckFailed: true }, false, "Update Check Failed", "Check for Updates", false],
    ["feed unreachable, offer kept", { updateInfo: OFFER, updateCheckFailed: true }, true, "Update Available: v0.2.0", "Install v0.2.0", false],
  ])("%s", (_state, patch, banner, badge, label, disabled) => {
    const f = fields(patch);
    expect(bannerShown(f)).toBe(banner);
    expect(cardBadge(f).text).toBe(badge);
    expect(cardButton(f)).toMatchObject({ label, disabled });
  });

  it("falls back to fixed texts when the release has no notes", () => {
    const f = fields({ updateInfo: { ...OFFER, release_notes: "" } });
    expect(bannerNotes(f)).toBe("A new release is ready with the latest improvements and fixes.");
    expect(cardNotes(f)).toMatch(/release repository/);
    expect(bannerNotes({ ...f, updateInstallSuccess: true })).toBe(
      "The new version is installed. Restart Tavrine to start using it.",
    );
    // A failed check says so instead of claiming the latest release.
    expect(cardNotes(fields({ updateCheckFailed: true }))).toBeNull();
  });
});
