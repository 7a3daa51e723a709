import { useState } from "react";
import clsx from "clsx";
import { CircleCheck, Database, Download, FolderOpen, RefreshCw, Upload } from "lucide-react";
import { formatFileSize } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import { DialogFrame } from "../../pages/shared/DialogFrame";
import { SettingsDialog } from "../SettingsDialog";
import { DIALOG_FIELD, DIALOG_LABEL, captionText, sectionClass, titleText } from "../settingsStyles";
import { RESTORE_SUCCESS_MESSAGE, restoreFailureMessage } from "./backupMessages";

/** The backups in the application's folder: make one now or into a chosen folder, or restore one. */
export function BackupRestoreSection() {
  const theme = useAppStore((s) => s.theme);
  const backups = useAppStore((s) => s.backups);
  const createBackup = useAppStore((s) => s.createBackup);
  const restoreBackup = useAppStore((s) => s.restoreBackup);

  const [status, setStatus] = useState<string | null>(null);
  const [folderOpen, setFolderOpen] = useState(false);
  const [folder, setFolder] = useState("");
  const [restoreTarget, setRestoreTarget] = useState<string | null>(null);
  const [restoring, setRestoring] = useState(false);

  const backupNow = async () => {
    setStatus(null);
    try {
      const path = await createBackup();
      setStatus(`Backup created successfully: ${path}`);
    } catch (err) {
      setStatus(`Backup failed: ${errorMessage(err)}`);
    }
  };

  const backupToFolder = async () => {
    const trimmed = folder.trim();
    if (trimmed === "") return;
    try {
      const path = await createBackup(trimmed);
      setStatus(`Backup saved to: ${path}`);
      setFolderOpen(false);
      setFolder("");
    } catch (err) {
      window.alert(`Backup failed: ${errorMessage(err)}`);
    }
  };

  const confirmRestore = async () => {
    if (restoreTarget === null || restoring) return;
    setRestoring(true);
    try {
      await restoreBackup(restoreTarget);
      window.alert(RESTORE_SUCCESS_MESSAGE);
      setRestoreTarget(null);
    } catch (err) {
      window.alert(restoreFailureMessage(errorMessage(err)));
    } finally {
      setRestoring(false);
    }
  };

  return (
    <section className={sectionClass(theme)} data-testid="settings-backups">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 className={clsx("flex items-center gap-2 text-lg font-bold", titleText(theme))}>
          <Database size={20} className="text-blue-400" />
          Database Backup &amp; Restore
        </h2>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            data-testid="backup-to-folder"
            onClick={() => setFolderOpen(true)}
            className="flex items-center gap-2 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm font-bold text-amber-400 hover:bg-amber-500/20"
          >
            <FolderOpen size={16} />
            Backup to Folder / USB
          </button>
          <button
            type="button"
            data-testid="backup-now"
            onClick={() => void backupNow()}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Download size={16} />
            Backup Now
          </button>
        </div>
      </div>
      <p className={clsx("mt-2 text-sm", captionText(theme))}>
        Tavrine creates automatic daily backups upon first launch of each day (keeping newest 10 backups). You can also
        generate immediate snapshots or restore from any existing backup below.
      </p>
      {status !== null && (
        <div
          role="status"
          data-testid="backup-status"
          title={status}
          className="mt-3 flex items-center gap-2 rounded-lg border border-purple-500/40 bg-purple-500/10 px-3 py-2 text-sm text-purple-300"
        >
          <CircleCheck size={16} className="shrink-0" />
          <span className="truncate">{status}</span>
        </div>
      )}

      <div className="mt-4 overflow-x-auto rounded-xl border border-zinc-800">
        <table className="w-full text-sm" data-testid="backup-table">
          <thead className="bg-zinc-950/60 text-xs uppercase tracking-wide text-zinc-400">
            <tr>
              <th className="px-4 py-2 text-left">Backup Snapshot File</th>
              <th className="px-4 py-2 text-left">Created Date</th>
              <th className="px-4 py-2 text-right">Size</th>
              <th className="px-4 py-2 text-center">Restore</th>
            </tr>
          </thead>
          <tbody>
            {backups.length === 0 ? (
              <tr>
                <td colSpan={4} className="px-4 py-6 text-center text-zinc-500" data-testid="backup-table-empty">
                  No backups stored yet. Click "Backup Now" to create your first backup.
                </td>
              </tr>
            ) : (
              backups.map((backup) => (
                <tr key={backup.file_path} className="border-t border-zinc-800" data-testid="backup-row" data-file-path={backup.file_path}>
                  <td className="px-4 py-2 font-mono text-xs break-all text-zinc-200" data-testid="backup-filename">{backup.filename}</td>
                  <td className="px-4 py-2 text-zinc-400">{backup.created_at}</td>
                  <td className="px-4 py-2 text-right text-zinc-400" data-testid="backup-size">{formatFileSize(backup.size_bytes)}</td>
                  <td className="px-4 py-2 text-center">
                    <button
                      type="button"
                      data-testid="backup-restore"
                      onClick={() => setRestoreTarget(backup.file_path)}
                      className="rounded-md border border-amber-500/40 bg-amber-500/10 px-2.5 py-1 text-xs font-bold text-amber-400 hover:bg-amber-500/20"
                    >
                      Restore
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>

      {folderOpen && (
        <SettingsDialog
          title="Backup to Folder / USB"
          icon={FolderOpen}
          error={null}
          submitLabel="Create Backup"
          onClose={() => setFolderOpen(false)}
          onSubmit={() => void backupToFolder()}
          testId="backup-folder-dialog"
        >
          <label className="block">
            <span className={DIALOG_LABEL}>Destination Directory Path *</span>
            <input
              type="text"
              required
              value={folder}
              onChange={(event) => setFolder(event.target.value)}
              placeholder="/media/usb/backups or /home/user/Documents/backups"
              className={DIALOG_FIELD}
              data-testid="backup-folder-input"
            />
          </label>
          <p className="text-xs text-zinc-500">
            A snapshot database file (e.g. tavrine_YYYYMMDD_HHMMSS.db) will be copied directly into this directory.
          </p>
        </SettingsDialog>
      )}

      {restoreTarget !== null && (
        <DialogFrame titleId="restore-confirm-title" testId="restore-confirm-dialog" onEscape={restoring ? null : () => setRestoreTarget(null)}>
          <div className="space-y-4 p-6">
            <div className="flex items-center gap-3">
              <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-amber-500/15 text-amber-400">
                <Upload size={20} />
              </div>
              <h2 id="restore-confirm-title" className="text-lg font-bold text-white">Confirm Database Restore</h2>
            </div>
            <p className="text-sm text-zinc-300">
              Restoring this backup snapshot will replace all existing transactions, accounts, and holdings with the state
              from:
              <br />
              <span className="font-mono text-xs break-all text-zinc-100" data-testid="restore-confirm-path">{restoreTarget}</span>
            </p>
            <div className="flex justify-end gap-3">
              <button
                type="button"
                disabled={restoring}
                data-testid="restore-cancel"
                onClick={() => setRestoreTarget(null)}
                className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700 disabled:opacity-50"
              >
                Cancel
              </button>
              <button
                type="button"
                disabled={restoring}
                data-testid="restore-confirm"
                onClick={() => void confirmRestore()}
                className="flex items-center gap-2 rounded-lg bg-amber-600 px-4 py-2 text-sm font-bold text-white hover:bg-amber-500 disabled:opacity-50"
              >
                {restoring && <RefreshCw size={14} className="animate-spin" />}
                Confirm Restore
              </button>
            </div>
          </div>
        </DialogFrame>
      )}
    </section>
  );
}
