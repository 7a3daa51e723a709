import { RefreshCw, TriangleAlert } from "lucide-react";
import { ModalOverlay } from "../pages/shared/DialogFrame";

/** Typed exactly, case and blank included, before a forgotten PIN may wipe everything. */
export const WIPE_CONFIRMATION = "WIPE DATA";

interface WipeDataDialogProps {
  confirmText: string;
  onConfirmTextChange: (text: string) => void;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** The forgot-PIN reset. A click on the dimmed surroundings deliberately does nothing. */
export function WipeDataDialog({ confirmText, onConfirmTextChange, busy, onCancel, onConfirm }: WipeDataDialogProps) {
  const canWipe = confirmText === WIPE_CONFIRMATION && !busy;
  return (
    // Escape cancels, which also empties the field.
    <ModalOverlay
      onEscape={onCancel}
      className="z-50 flex items-center justify-center bg-black/80 p-4 backdrop-blur-sm"
      panelClassName="w-full max-w-md rounded-2xl border border-zinc-800 bg-zinc-900 p-6 text-zinc-100 shadow-2xl"
      aria-labelledby="wipe-dialog-title"
    >
      <div className="mb-4 flex items-center gap-3">
        <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-red-500/15 text-red-500">
          <TriangleAlert size={22} />
        </div>
        <h2 id="wipe-dialog-title" className="text-lg font-bold text-white">
          Forgot PIN — Full Offline Reset
        </h2>
      </div>
      <div className="mb-4 space-y-2 rounded-lg border border-zinc-800 bg-zinc-950 p-3 text-sm">
        <p className="text-zinc-300">
          <strong>Important Trade-off:</strong> Tavrine is a 100% offline personal finance application. There are no
          servers, no cloud accounts, and no password recovery emails.
        </p>
        <p className="text-red-400">
          Resetting your PIN will completely wipe all accounts, transactions, and settings stored in your local
          database.
        </p>
      </div>
      <label htmlFor="wipe-confirm" className="mb-2 block text-sm text-zinc-300">
        To proceed with wiping all data, type <span className="font-mono font-bold text-white">WIPE DATA</span> below:
      </label>
      <input
        id="wipe-confirm"
        type="text"
        autoComplete="off"
        spellCheck={false}
        value={confirmText}
        onChange={(event) => onConfirmTextChange(event.target.value)}
        placeholder="Type WIPE DATA"
        className="mb-5 w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 font-mono text-sm text-white select-text"
      />
      <div className="flex justify-end gap-3">
        <button
          type="button"
          onClick={onCancel}
          className="rounded-lg bg-zinc-200 px-4 py-2 text-sm text-zinc-800 dark:bg-zinc-800 dark:text-zinc-200"
        >
          Cancel
        </button>
        <button
          type="button"
          onClick={onConfirm}
          disabled={!canWipe}
          className="flex items-center gap-2 rounded-lg bg-rose-600 px-4 py-2 text-sm font-bold text-white hover:bg-rose-500 disabled:cursor-not-allowed disabled:opacity-40"
        >
          {busy && <RefreshCw size={14} className="animate-spin" />}
          Erase &amp; Reset All Data
        </button>
      </div>
    </ModalOverlay>
  );
}
