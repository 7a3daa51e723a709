import { useState } from "react";
import clsx from "clsx";
import { RefreshCw, Trash2, TriangleAlert } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import { DialogFrame } from "../../pages/shared/DialogFrame";
import { DIALOG_FIELD, captionText } from "../settingsStyles";
import { RESET_PHRASE } from "./backupMessages";

/** Wipes every record once the user has typed the phrase exactly. */
export function DangerZoneSection() {
  const theme = useAppStore((s) => s.theme);
  const wipeData = useAppStore((s) => s.wipeData);
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [wiping, setWiping] = useState(false);

  const close = () => {
    setOpen(false);
    setTyped("");
  };

  const confirm = async () => {
    if (typed !== RESET_PHRASE) {
      window.alert(`You must type ${RESET_PHRASE} to confirm.`);
      return;
    }
    setWiping(true);
    try {
      await wipeData();
      close();
    } catch (err) {
      window.alert(errorMessage(err));
    } finally {
      setWiping(false);
    }
  };

  return (
    <section className="rounded-lg border border-red-500/40 bg-red-500/5 p-6" data-testid="settings-danger-zone">
      <h2 className="flex items-center gap-2 text-lg font-bold text-red-400">
        <Trash2 size={20} />
        Danger Zone
      </h2>
      <div className="mt-4 flex flex-wrap items-center justify-between gap-4">
        <div>
          <p className="font-semibold text-white">Wipe All Database Records</p>
          <p className={clsx("text-sm", captionText(theme))}>
            Permanently deletes all accounts, ledger entries, investments, and resets the PIN
          </p>
        </div>
        <button
          type="button"
          data-testid="danger-reset"
          onClick={() => setOpen(true)}
          className="rounded-lg bg-red-600 px-4 py-2 text-sm font-bold text-white hover:bg-red-500"
        >
          Reset App Data
        </button>
      </div>

      {open && (
        <DialogFrame titleId="reset-dialog-title" testId="reset-dialog" onEscape={close}>
          <div className="space-y-4 p-6">
            <div className="flex items-center gap-3">
              <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-red-500/15 text-red-500">
                <TriangleAlert size={20} />
              </div>
              <h2 id="reset-dialog-title" className="text-lg font-bold text-white">Confirm Full App Reset</h2>
            </div>
            <p className="text-sm text-zinc-300">
              This action will irreversibly destroy all stored financial records and reset your security PIN.
            </p>
            <label htmlFor="reset-confirm-input" className="block text-sm text-zinc-300">
              Type <span className="font-mono font-bold text-white">{RESET_PHRASE}</span> to proceed:
            </label>
            <input
              id="reset-confirm-input"
              type="text"
              autoComplete="off"
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
              placeholder={RESET_PHRASE}
              className={DIALOG_FIELD}
              data-testid="reset-confirm-input"
            />
            <div className="flex justify-end gap-3">
              <button
                type="button"
                data-testid="reset-cancel"
                onClick={close}
                className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
              >
                Cancel
              </button>
              <button
                type="button"
                data-testid="reset-confirm"
                disabled={typed !== RESET_PHRASE || wiping}
                onClick={() => void confirm()}
                className="flex items-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-sm font-bold text-white hover:bg-red-500 disabled:cursor-not-allowed disabled:opacity-50"
              >
                {wiping && <RefreshCw size={14} className="animate-spin" />}
                Confirm Full Reset
              </button>
            </div>
          </div>
        </DialogFrame>
      )}
    </section>
  );
}
