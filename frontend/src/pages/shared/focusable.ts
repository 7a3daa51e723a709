// What the keyboard can reach: shared by the dialogs' focus trap (dialogFocus.ts) and the landing of a
// focus whose control went away (focusLanding.ts).

const FOCUSABLE =
  'a[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]:not([contenteditable="false"])';
const FIELD = "input, select, textarea";

/** Whether the element is shown and may take the focus (an element with tabindex -1 takes it by script). */
export function shown(element: HTMLElement): boolean {
  if (!element.isConnected || element.matches(":disabled")) return false;
  if (element instanceof HTMLInputElement && element.type === "hidden") return false;
  if (element.closest("[hidden], [inert]")) return false;
  // Without a layout (the page tests' document) what is in the tree counts as shown.
  return typeof element.checkVisibility === "function" ? element.checkVisibility({ visibilityProperty: true }) : true;
}

/** Whether Tab reaches the element. */
export function reachable(element: HTMLElement): boolean {
  return element.tabIndex >= 0 && shown(element);
}

/** What Tab reaches inside `root`, in document order. */
export function tabbableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(reachable);
}

/** Focuses what a dialog starts on: a control marked data-autofocus, else its first field, else its first control. */
export function focusFirstIn(dialog: HTMLElement): void {
  const reachables = tabbableIn(dialog);
  const chosen =
    reachables.find((element) => element.hasAttribute("data-autofocus")) ??
    reachables.find((element) => element.matches(FIELD)) ??
    reachables[0] ??
    dialog;
  chosen.focus();
}
