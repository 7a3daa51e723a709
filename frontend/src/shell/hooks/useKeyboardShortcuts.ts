import { useEffect, useRef } from "react";
import { fieldKeepsEscape } from "../../pages/shared/dialogFocus";

export interface ShortcutState {
  /** While the wizard is open no shortcut acts. */
  wizardOpen: boolean;
  /** Ctrl+L locks only when a PIN exists. */
  hasPin: boolean;
}

export interface ShortcutActions {
  lock: () => void;
  togglePalette: () => void;
  openTransactionForm: () => void;
  /** Escape: closes the palette and the transaction form, unless a field keeps it (a date field's). */
  closeOverlays: () => void;
}

/** Applies one key press to the shortcut rules; Ctrl stands for Control or Meta. */
export function handleShortcut(event: KeyboardEvent, state: ShortcutState, actions: ShortcutActions): void {
  if (state.wizardOpen) return;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();

  if (ctrl && key === "l" && state.hasPin) {
    event.preventDefault();
    actions.lock();
    return;
  }
  if (ctrl && key === "k") {
    event.preventDefault();
    actions.togglePalette();
  } else if (ctrl && key === "n") {
    event.preventDefault();
    actions.openTransactionForm();
  }
  if (event.key === "Escape" && !fieldKeepsEscape(event.target)) actions.closeOverlays();
}

/** One window listener for the root's whole life; it always sees the latest state and actions. */
export function useKeyboardShortcuts(state: ShortcutState, actions: ShortcutActions): void {
  const latest = useRef({ state, actions });
  latest.current = { state, actions };

  useEffect(() => {
    const listener = (event: KeyboardEvent) => handleShortcut(event, latest.current.state, latest.current.actions);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);
}
