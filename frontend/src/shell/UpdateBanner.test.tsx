import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { useAppStore } from "../store";
import type { AppUpdateInfo } from "../store/types";
import { flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { resetStore } from "../test/testStore";
import { DOWNLOAD_PAGE_URL } from "./appInfo";
import { UpdateBanner } from "./UpdateBanner";

const OFFER: AppUpdateInfo = {
  has_update: true, current_version: "0.1.9", latest_version: "0.2.0", release_notes: "",
  published_at: "", download_url: "https://example.invalid/t.tar.gz", install_mode: "in_app",
};

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
});
afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

describe("update banner", () => {
  it("offers the install, shows its failure with the website fallback, then the restart", async () => {
    bridge = installFakeBridge({
      install_app_update: () => {
        throw "Download failed. Please check your internet connection.";
      },
      "opener:open_url": () => {
        throw "no browser";
      },
    });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    useAppStore.setState({ updateInfo: OFFER });
    render(<UpdateBanner />);
    expect(screen.getByTestId("update-banner-label")).toHaveTextContent("✨ New Update Available");
    expect(screen.getByTestId("update-banner-version")).toHaveTextContent("v0.2.0");
    expect(screen.queryByTestId("update-banner-released")).toBeNull();
    expect(screen.getByTestId("update-banner-notes")).toHaveTextContent("A new release is ready with the latest improvements and fixes.");

    fireEvent.click(screen.getByTestId("update-banner-install"));
    await flush();
    expect(bridge.calls[0]).toEqual({ cmd: "install_app_update", args: { downloadUrl: OFFER.download_url } });
    expect(screen.getByTestId("update-banner-error")).toHaveTextContent("Download failed. Please check your internet connection.");
    fireEvent.click(screen.getByTestId("update-banner-website"));
    await flush();
    expect(bridge.calls[1]).toEqual({ cmd: "opener:open_url", args: { url: DOWNLOAD_PAGE_URL } });
    expect(open).toHaveBeenCalledWith(DOWNLOAD_PAGE_URL, "_blank", "noopener");

    useAppStore.setState({ updateInstallSuccess: true, updateError: null });
    await flush();
    expect(screen.getByTestId("update-banner-label")).toHaveTextContent("✓ Update Installed");
    fireEvent.click(screen.getByTestId("update-banner-restart"));
    await flush();
    expect(bridge.commands()).toContain("restart_application");
  });

  it("stays closed after dismissal even when a later check still offers the update", async () => {
    bridge = installFakeBridge({ check_app_update: { ...OFFER, published_at: "2026-12-01" } });
    const { checkForAppUpdate } = useAppStore.getInitialState();
    useAppStore.setState({ updateInfo: OFFER, checkForAppUpdate });
    render(<UpdateBanner />);
    fireEvent.click(screen.getByTestId("update-banner-dismiss"));
    await flush();
    expect(screen.queryByTestId("update-banner")).toBeNull();
    await useAppStore.getState().checkForAppUpdate();
    await flush();
    expect(useAppStore.getState().updateInfo?.published_at).toBe("2026-12-01");
    expect(screen.queryByTestId("update-banner")).toBeNull();
  });
});
