import type { FormEvent, ReactNode } from "react";
import { TriangleAlert, X, type LucideIcon } from "lucide-react";
import { FullWindowOverlay } from "../styles/FullWindowOverlay";
import { PRIMARY_BUTTON } from "./settingsStyles";

interface SettingsDialogProps {
  title: string;
  icon: LucideIcon;
  error: string | null;
  submitLabel: string;
  busy?: boolean;
  onClose: () => void;
  onSubmit: () => void;
  testId: string;
  children: ReactNode;
}

/**
 * The frame of the page's own dialogs: title, close cross, the error above the fields, and the
 * Cancel / submit pair. The panel is dark; in the light theme the style sheet restyles it through
 * the overlay's structure.
 */
export function SettingsDialog({ title, icon: Icon, error, submitLabel, busy, onClose, onSubmit, testId, children }: SettingsDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <FullWindowOverlay
      className="z-50 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="w-full max-w-md rounded-2xl border border-zinc-800 bg-zinc-900 p-6 text-zinc-100 shadow-2xl"
      role="dialog"
      aria-modal="true"
      aria-label={title}
      data-testid={testId}
    >
      <div className="mb-4 flex items-center justify-between">
        <h2 className="flex items-center gap-2 text-lg font-bold text-white">
          <Icon size={18} className="text-purple-400" />
          {title}
        </h2>
        <button type="button" onClick={onClose} aria-label="Close" className="rounded-lg p-1 text-zinc-400 hover:bg-zinc-800 hover:text-white">
          <X size={18} />
        </button>
      </div>
      <form onSubmit={submit} className="space-y-4">
        {error && (
          <div className="flex items-start gap-2 rounded-lg border border-rose-500/40 bg-rose-950/40 p-3 text-sm text-rose-300" role="alert">
            <TriangleAlert size={16} className="mt-0.5 shrink-0" />
            <span>{error}</span>
          </div>
        )}
        {children}
        <div className="flex justify-end gap-3 pt-2">
          <button type="button" onClick={onClose} className="rounded-lg bg-zinc-800 px-4 py-2 text-sm text-zinc-200 hover:bg-zinc-700">
            Cancel
          </button>
          <button type="submit" disabled={busy} className={PRIMARY_BUTTON} data-testid={`${testId}-submit`}>
            {submitLabel}
          </button>
        </div>
      </form>
    </FullWindowOverlay>
  );
}
