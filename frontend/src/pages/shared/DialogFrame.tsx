// The pieces the page forms build their dialogs from: backdrop and panel, header with its close
// button, the error line and the cancel/save footer. Every dialog of the program stands on
// ModalOverlay, which keeps the keyboard inside it while it is open (dialogFocus.ts).
//
// A dialog taller than the window scrolls inside its panel, and its footer stays at the panel's bottom
// edge while the body scrolls under it: the footer is sticky and takes the panel's background (the
// panel's children inherit it), so the buttons are always in reach.
import { useRef, type ReactNode } from "react";
import clsx from "clsx";
import { RefreshCw, TriangleAlert, X } from "lucide-react";
import { FullWindowOverlay, type FullWindowOverlayProps } from "../../styles/FullWindowOverlay";
import { useDialogFocus } from "./dialogFocus";

interface ModalOverlayProps extends Omit<FullWindowOverlayProps, "ref" | "role"> {
  /** What Escape does: usually closing the dialog; null where Escape is to do nothing. */
  onEscape: (() => void) | null;
}

/**
 * A modal dialog over the whole window, in the look its caller gives it. It can itself hold the focus,
 * so that a click on its text or its backdrop leaves the keyboard inside it.
 */
export function ModalOverlay({ onEscape, className, children, ...rest }: ModalOverlayProps) {
  const ref = useRef<HTMLDivElement>(null);
  useDialogFocus(ref, { onEscape });
  return (
    <FullWindowOverlay ref={ref} role="dialog" aria-modal="true" tabIndex={-1} className={clsx(className, "outline-none")} {...rest}>
      {children}
    </FullWindowOverlay>
  );
}

interface DialogFrameProps {
  /** Id of the dialog's heading, which names the dialog. */
  titleId: string;
  testId: string;
  /** What Escape does: usually what the dialog's Cancel or close button does. */
  onEscape: (() => void) | null;
  /** A wider panel, for forms with fields side by side or pickers whose entries show a balance. */
  wide?: boolean;
  children: ReactNode;
}

export function DialogFrame({ titleId, testId, onEscape, wide = false, children }: DialogFrameProps) {
  return (
    <ModalOverlay
      onEscape={onEscape}
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName={`custom-scrollbar max-h-[92vh] w-full ${wide ? "max-w-3xl" : "max-w-lg"} overflow-y-auto rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl [&>*]:bg-inherit`}
      aria-labelledby={titleId}
      data-testid={testId}
    >
      {children}
    </ModalOverlay>
  );
}

interface DialogHeaderProps {
  onClose: () => void;
  closeTestId?: string;
  /** The heading, and whatever stands beside it. */
  children: ReactNode;
}

export function DialogHeader({ onClose, closeTestId, children }: DialogHeaderProps) {
  return (
    <div className="flex items-center justify-between border-b border-zinc-800 px-6 py-4">
      {children}
      <button
        type="button"
        title="Close"
        aria-label="Close"
        data-testid={closeTestId}
        onClick={onClose}
        className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white"
      >
        <X size={18} />
      </button>
    </div>
  );
}

interface DialogErrorProps {
  message: string | null;
  testId: string;
  /** Leads the message with a warning sign. */
  withIcon?: boolean;
}

/** The form's failure, announced as an alert; nothing while there is none. */
export function DialogError({ message, testId, withIcon = false }: DialogErrorProps) {
  if (!message) return null;
  return withIcon ? (
    <div role="alert" data-testid={testId} className="flex items-center gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
      <TriangleAlert size={16} className="shrink-0" />
      {message}
    </div>
  ) : (
    <div role="alert" data-testid={testId} className="rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
      {message}
    </div>
  );
}

/** "filled": grey cancel and wider save button; "outlined": bordered cancel, narrower save button. */
export type FooterLook = "filled" | "outlined";

const CANCEL_CLASS: Record<FooterLook, string> = {
  filled: "rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700",
  outlined: "rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-300 hover:bg-zinc-800",
};

const SAVE_CLASS: Record<FooterLook, string> = {
  filled:
    "flex items-center gap-2 rounded-lg bg-purple-600 px-5 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50",
  outlined:
    "flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-60",
};

const SPINNER_SIZE: Record<FooterLook, number> = { filled: 14, outlined: 16 };

interface DialogFooterProps {
  look: FooterLook;
  onCancel: () => void;
  cancelTestId: string;
  /** The submit button. */
  children: ReactNode;
}

/** Classes of a bar that stays at the panel's bottom edge while the body scrolls: the panel's last child. */
export const DIALOG_STICKY_BAR = "sticky bottom-0 bg-inherit";

/**
 * The same for the last row of a body padded with py-5 (a form's footer): the row draws that bottom
 * padding itself, so that while it sticks its buttons keep their space below them.
 */
export const DIALOG_STICKY_FOOTER = "sticky bottom-0 -mb-5 bg-inherit pb-5";

export function DialogFooter({ look, onCancel, cancelTestId, children }: DialogFooterProps) {
  return (
    <div className={`${DIALOG_STICKY_FOOTER} flex justify-end gap-3 border-t border-zinc-800 pt-4`}>
      <button type="button" data-testid={cancelTestId} onClick={onCancel} className={CANCEL_CLASS[look]}>
        Cancel
      </button>
      {children}
    </div>
  );
}

interface DialogSaveButtonProps {
  look: FooterLook;
  saving: boolean;
  testId: string;
  children: ReactNode;
}

/** Submits the form; while saving it is disabled and spins. */
export function DialogSaveButton({ look, saving, testId, children }: DialogSaveButtonProps) {
  return (
    <button type="submit" disabled={saving} data-testid={testId} className={SAVE_CLASS[look]}>
      {saving && <RefreshCw size={SPINNER_SIZE[look]} className="animate-spin" />}
      {children}
    </button>
  );
}
