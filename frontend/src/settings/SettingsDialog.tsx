import type { FormEvent, ReactNode } from "react";
import type { LucideIcon } from "lucide-react";
import { DialogError, DialogFooter, DialogFrame, DialogHeader } from "../pages/shared/DialogFrame";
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
 * Cancel / submit pair, on the pages' shared dialog frame (so a tall one scrolls with its buttons in
 * sight). The panel is dark; in the light theme the style sheet restyles it through the overlay's
 * structure.
 */
export function SettingsDialog({ title, icon: Icon, error, submitLabel, busy, onClose, onSubmit, testId, children }: SettingsDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const titleId = `${testId}-title`;
  return (
    <DialogFrame titleId={titleId} testId={testId} onEscape={onClose}>
      <DialogHeader onClose={onClose}>
        <h2 id={titleId} className="flex items-center gap-2 text-lg font-bold text-white">
          <Icon size={18} className="text-purple-400" />
          {title}
        </h2>
      </DialogHeader>
      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId={`${testId}-error`} withIcon />
        {children}
        <DialogFooter look="filled" onCancel={onClose} cancelTestId={`${testId}-cancel`}>
          <button type="submit" disabled={busy} className={PRIMARY_BUTTON} data-testid={`${testId}-submit`}>
            {submitLabel}
          </button>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
