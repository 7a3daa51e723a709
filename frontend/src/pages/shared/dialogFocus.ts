// Keeps the keyboard inside the dialog on top. On opening the focus goes to the dialog's first field (or
// its first button); Tab and Shift+Tab go round inside it; Escape does what the dialog says; on closing
// the focus goes back to what had it before. The open dialogs form a stack: only the top one acts, so a
// dialog opened from another hands the keyboard back to it when it closes.
//
// The keys are read on the document as they bubble: a field's own handler (React's, at the root
// element) has seen them first, and the window's shortcuts see them after.
import { useEffect, useRef, useState, type RefObject } from "react";
import { focusFirstIn, reachable, tabbableIn } from "./focusable";
import { landFocus, trailOf, type FocusTrail } from "./focusLanding";

/** Inputs whose Escape belongs to the field (it edits the date in place), never to the dialog around it. */
const ESCAPE_KEEPING_INPUTS = new Set(["date", "time", "datetime-local", "month", "week"]);

/** Whether an Escape pressed in `target` is the field's own, so that no dialog closes on it. */
export function fieldKeepsEscape(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement && ESCAPE_KEEPING_INPUTS.has(target.type);
}

export { tabbableIn };

interface OpenDialog {
  element: HTMLElement;
  opener: HTMLElement | null;
  /** A pop-over lets the focus go elsewhere by the mouse; a modal dialog covers the page and never does. */
  modal: boolean;
  escape: () => (() => void) | null;
  lastFocused: HTMLElement | null;
  /** Where the dialog stood, for a focus that has nowhere to go back to when it closes. */
  trail: FocusTrail;
}

const stack: OpenDialog[] = [];

// The top dialog that acts: one in the document and not under the lock screen (the main layout stays
// mounted there, inert, so that its dialogs keep what was typed; the keys then belong to the lock screen).
const top = (): OpenDialog | undefined => {
  for (let place = stack.length - 1; place >= 0; place -= 1) {
    const dialog = stack[place];
    if (dialog.element.isConnected && !dialog.element.closest("[inert]")) return dialog;
  }
  return undefined;
};

function focusFirst(dialog: OpenDialog): void {
  focusFirstIn(dialog.element);
}

/** Gives the keyboard back to the top dialog, where it was in it last; false when no dialog is open. */
export function refocusTopDialog(): boolean {
  const dialog = top();
  if (!dialog) return false;
  if (dialog.lastFocused?.isConnected && reachable(dialog.lastFocused)) dialog.lastFocused.focus();
  else focusFirst(dialog);
  return true;
}

// Tab from the last goes to the first, Shift+Tab from the first to the last; in between the web view
// takes its own step, which stays inside. From anywhere else (the dialog's own box after a click on its
// text, or the page's body where a date field leaves the focus when it gives it up after a change) Tab
// goes on from where the focus last was inside.
function moveTab(dialog: OpenDialog, event: KeyboardEvent): void {
  const reachables = tabbableIn(dialog.element);
  const count = reachables.length;
  const step = event.shiftKey ? -1 : 1;
  const active = document.activeElement;
  const place = reachables.indexOf(active as HTMLElement);
  let next: HTMLElement | undefined;
  if (count === 0) next = dialog.element;
  else if (place !== -1) {
    if (place === 0 && step < 0) next = reachables[count - 1];
    else if (place === count - 1 && step > 0) next = reachables[0];
  } else {
    const from = dialog.lastFocused ? reachables.indexOf(dialog.lastFocused) : -1;
    next = from === -1 ? reachables[step > 0 ? 0 : count - 1] : reachables[(from + step + count) % count];
  }
  if (next) {
    event.preventDefault();
    next.focus();
  }
}

// The web view names Shift+Tab's key "Unidentified" (its key is the left tab of the keyboard's
// layout); its code is still "Tab".
const isTab = (event: KeyboardEvent) => event.key === "Tab" || event.code === "Tab";

function onKeyDown(event: KeyboardEvent): void {
  const dialog = top();
  if (!dialog || event.defaultPrevented) return;
  if (isTab(event) && !event.ctrlKey && !event.altKey && !event.metaKey) moveTab(dialog, event);
  else if (event.key === "Escape" && !fieldKeepsEscape(event.target)) dialog.escape()?.();
}

function onFocusIn(event: FocusEvent): void {
  const dialog = top();
  if (!dialog || !(event.target instanceof HTMLElement)) return;
  if (dialog.element.contains(event.target)) {
    dialog.lastFocused = event.target;
    return;
  }
  if (!dialog.modal) return;
  // Something behind the backdrop asked for the focus (a page focusing its own field): it stays here.
  if (dialog.lastFocused?.isConnected && reachable(dialog.lastFocused)) dialog.lastFocused.focus();
  else focusFirst(dialog);
}

function open(dialog: OpenDialog): () => void {
  if (stack.length === 0) {
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
  }
  stack.push(dialog);
  const active = document.activeElement;
  if (active instanceof HTMLElement && dialog.element.contains(active)) dialog.lastFocused = active;
  else focusFirst(dialog);

  return () => {
    const place = stack.indexOf(dialog);
    if (place !== -1) stack.splice(place, 1);
    if (stack.length === 0) {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("focusin", onFocusIn);
    }
    // Only a focus that went with the dialog is given back: one the user moved elsewhere stays there.
    const current = document.activeElement;
    if (current && current !== document.body && current.isConnected && !dialog.element.contains(current)) return;
    if (dialog.opener?.isConnected && reachable(dialog.opener)) {
      dialog.opener.focus();
      return;
    }
    if (refocusTopDialog()) return;
    // Nothing to go back to (the opener went, or the dialog below closed with this one).
    landFocus(dialog.trail);
  };
}

export interface DialogFocusOptions {
  /** What Escape does: usually closing the dialog; null where Escape is to do nothing. */
  onEscape: (() => void) | null;
  /** False for a pop-over that the mouse may leave; a modal dialog keeps the focus whatever asks for it. */
  modal?: boolean;
}

/** Keeps the keyboard inside the element of `ref` from its mount to its unmount. */
export function useDialogFocus(ref: RefObject<HTMLElement | null>, { onEscape, modal = true }: DialogFocusOptions): void {
  // What had the focus as the dialog began to open. A field focused by its own attribute takes the focus
  // before the effect below runs, so the opener is taken while the dialog is first drawn.
  const [openerAtRender] = useState(() => document.activeElement);
  const escape = useRef(onEscape);
  escape.current = onEscape;

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    // A dialog that closed in the same step as this one opened has handed the focus back by now: its
    // opener is this one's too (the palette's "New Transaction" opens the form as the palette closes).
    const active = document.activeElement;
    const opener = active && active !== document.body && !element.contains(active) ? active : openerAtRender;
    return open({
      element,
      opener: opener instanceof HTMLElement && opener !== document.body ? opener : null,
      modal,
      escape: () => escape.current,
      lastFocused: null,
      trail: trailOf(opener instanceof HTMLElement && opener !== document.body ? opener : element),
    });
  }, []);
}
