import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { BackupFileInfo } from "../../store/types";
import { flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { BackupRestoreSection } from "./BackupRestoreSection";
import { DangerZoneSection } from "./DangerZoneSection";

const FOLDER = "/data/backups";
const backup = (filename: string, size_bytes: number): BackupFileInfo => ({
  filename, file_path: `${FOLDER}/${filename}`, size_bytes, created_at: "2026-12-15 09:30:00",
});

let bridge: FakeBridge;
let stored: BackupFileInfo[];
let alert: ReturnType<typeof vi.fn<(message?: string) => void>>;

const refuse = (text: string) => () => {
  throw text;
};

beforeEach(() => {
  stored = [];
  bridge = installFakeBridge({
    get_backups_list: () => stored,
    create_backup: ({ customDestFolder }: Record<string, unknown>) => {
      if (customDestFolder != null && !String(customDestFolder).startsWith("/")) {
        throw "Backup folder must be an absolute path (e.g. /home/you/Backups)";
      }
      const made = backup("tavrine_20261215_093000.db", 1536);
      if (customDestFolder == null) stored = [made, ...stored];
      return `${customDestFolder ?? FOLDER}/${made.filename}`;
    },
  });
  resetStore();
  alert = vi.fn<(message?: string) => void>();
  vi.spyOn(window, "alert").mockImplementation(alert);
});

afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const click = (testId: string) => act(async () => void fireEvent.click(screen.getByTestId(testId)));
const argsOf = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

describe("backup section", () => {
  it("lists a backup made with Backup Now and shows its path", async () => {
    render(<BackupRestoreSection />);
    expect(screen.getByTestId("backup-table-empty")).toHaveTextContent(
      'No backups stored yet. Click "Backup Now" to create your first backup.',
    );
    await click("backup-now");
    await flush();

    expect(argsOf("create_backup")).toEqual([{ customDestFolder: null }]);
    expect(screen.getByTestId("backup-status")).toHaveTextContent(
      `Backup created successfully: ${FOLDER}/tavrine_20261215_093000.db`,
    );
    expect(screen.getByTestId("backup-filename")).toHaveTextContent("tavrine_20261215_093000.db");
    expect(screen.getByTestId("backup-size")).toHaveTextContent("1.5 KB");
  });

  it("sends the folder trimmed, and keeps the dialog and its text when the back end refuses it", async () => {
    render(<BackupRestoreSection />);
    await click("backup-to-folder");
    type("backup-folder-input", "usb/backups");
    await act(async () => void fireEvent.submit(screen.getByTestId("backup-folder-input").closest("form")!));
    await flush();
    expect(alert).toHaveBeenCalledWith("Backup failed: Backup folder must be an absolute path (e.g. /home/you/Backups)");
    expect(screen.getByTestId("backup-folder-input")).toHaveValue("usb/backups");

    type("backup-folder-input", "  /media/usb  ");
    await act(async () => void fireEvent.submit(screen.getByTestId("backup-folder-input").closest("form")!));
    await flush();
    expect(argsOf("create_backup").at(-1)).toEqual({ customDestFolder: "/media/usb" });
    expect(screen.queryByTestId("backup-folder-dialog")).toBeNull();
    expect(screen.getByTestId("backup-status")).toHaveTextContent("Backup saved to: /media/usb/tavrine_20261215_093000.db");
  });

  it.each([
    ["a check's refusal gets the lead-in", "Selected file is not a valid Tavrine database backup",
      "Restore failed: Selected file is not a valid Tavrine database backup"],
    ["a recovery message is shown once", "Restore failed, your previous data was kept: disk full",
      "Restore failed, your previous data was kept: disk full"],
  ])("restore failure: %s, and the dialog stays", async (_case, text, shown) => {
    stored = [backup("tavrine_20261214_080000.db", 0)];
    useAppStore.setState({ backups: stored });
    installFakeBridge({ restore_backup: refuse(text) });
    render(<BackupRestoreSection />);
    expect(screen.getByTestId("backup-size")).toHaveTextContent("0 B");
    await click("backup-restore");
    await click("restore-confirm");
    await flush();
    expect(alert).toHaveBeenCalledWith(shown);
    expect(screen.getByTestId("restore-confirm-path")).toHaveTextContent(`${FOLDER}/tavrine_20261214_080000.db`);
    expect(screen.getByTestId("restore-confirm")).toBeEnabled();
  });

  it("restores the chosen file, reports the safety copy and closes", async () => {
    stored = [backup("tavrine_20261214_080000.db", 2048)];
    useAppStore.setState({ backups: stored });
    render(<BackupRestoreSection />);
    await click("backup-restore");
    await click("restore-confirm");
    await flush();
    expect(argsOf("restore_backup")).toEqual([{ backupFilePath: `${FOLDER}/tavrine_20261214_080000.db` }]);
    expect(alert).toHaveBeenCalledWith(
      "Database restored successfully from backup!\n\nA safety copy of your previous data was saved in the backups list (tavrine_pre_restore_…).",
    );
    expect(screen.queryByTestId("restore-confirm-dialog")).toBeNull();
    expect(bridge.commands()).toContain("get_backups_list");
  });
});

describe("danger zone", () => {
  it("enables the reset only for the exact phrase and wipes then", async () => {
    render(<DangerZoneSection />);
    await click("danger-reset");
    for (const near of ["reset all data", "RESET ALL DATA ", " RESET ALL DATA"]) {
      type("reset-confirm-input", near);
      expect(screen.getByTestId("reset-confirm")).toBeDisabled();
    }
    type("reset-confirm-input", "RESET ALL DATA");
    await click("reset-confirm");
    await flush();
    expect(bridge.commands()).toContain("wipe_all_data");
    expect(screen.queryByTestId("reset-dialog")).toBeNull();
  });

  it("shows a failed wipe's text alone and keeps the dialog", async () => {
    installFakeBridge({ wipe_all_data: refuse("Failed to wipe database: database is locked") });
    render(<DangerZoneSection />);
    await click("danger-reset");
    type("reset-confirm-input", "RESET ALL DATA");
    await click("reset-confirm");
    await flush();
    expect(alert).toHaveBeenCalledWith("Failed to wipe database: database is locked");
    expect(screen.getByTestId("reset-confirm-input")).toHaveValue("RESET ALL DATA");
    expect(useAppStore.getState().isLoading).toBe(false);
  });
});
