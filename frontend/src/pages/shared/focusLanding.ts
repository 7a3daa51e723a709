// When the control that has the keyboard goes away (a card that leaves its list, a step's button, two
// dialogs closed by one key), the web view drops the focus on the page's body and a keyboard user
// starts again from the top. Here it lands instead on the nearest place that is still shown: inside a
// dialog, the dialog's first field; else the nearest list or region that takes the focus (one that
// carries tabindex="-1" for that); else the page's heading.
import { focusFirstIn, shown } from "./focusable";

/** An element and its ancestors, nearest first, up to the body (left out). */
export type FocusTrail = readonly HTMLElement[];

export function trailOf(element: Element | null): HTMLElement[] {
  const trail: HTMLElement[] = [];
  for (let node = element; node instanceof HTMLElement && node !== document.body; node = node.parentElement) trail.push(node);
  return trail;
}

/** The first heading of the page area; it takes the focus by script (tabindex -1) and is read out. */
function pageHeading(): HTMLElement | null {
  const main = document.querySelector("main");
  if (!main || !shown(main)) return null;
  const heading = [...main.querySelectorAll<HTMLElement>("h1, h2")].find(shown);
  if (!heading) return null;
  if (!heading.hasAttribute("tabindex")) heading.setAttribute("tabindex", "-1");
  return heading;
}

const isDialog = (element: HTMLElement) => element.getAttribute("role") === "dialog" || element.hasAttribute("aria-modal");

/**
 * Focuses the nearest place of `trail` still shown (the first element itself when it still is and takes
 * the focus) and tells where the focus went, or null when nothing could take it.
 */
export function landFocus(trail: FocusTrail): HTMLElement | null {
  for (const [index, element] of trail.entries()) {
    if (!element.isConnected || !shown(element)) continue;
    if (element.tagName === "MAIN") break;
    if (isDialog(element)) focusFirstIn(element);
    else if ((index === 0 && element.tabIndex >= 0) || element.hasAttribute("tabindex")) element.focus();
    else continue;
    return document.activeElement instanceof HTMLElement && document.activeElement !== document.body
      ? document.activeElement
      : null;
  }
  const heading = pageHeading();
  heading?.focus();
  return heading && document.activeElement === heading ? heading : null;
}

let lastTrail: HTMLElement[] = [];

/** Where the focus was last, as a trail; empty before anything took it. */
export function lastFocusTrail(): FocusTrail {
  return lastTrail;
}

const focusDropped = () => document.activeElement === null || document.activeElement === document.body;

/**
 * Follows the focus for the whole window and lands it (above) whenever the element that had it leaves
 * the document. The landing waits one task, so that a dialog closing in the same step gives the focus
 * back first (its own rule, dialogFocus.ts). Returns the function that stops it.
 */
export function keepFocusLanding(): () => void {
  let pending: ReturnType<typeof setTimeout> | undefined;
  const onFocusIn = (event: FocusEvent) => {
    if (event.target instanceof HTMLElement) lastTrail = trailOf(event.target);
  };
  const land = () => {
    pending = undefined;
    const lost = lastTrail[0];
    if (lost && !lost.isConnected && focusDropped()) landFocus(lastTrail);
  };
  const observer = new MutationObserver(() => {
    const lost = lastTrail[0];
    if (pending === undefined && lost && !lost.isConnected) pending = setTimeout(land, 0);
  });
  document.addEventListener("focusin", onFocusIn);
  observer.observe(document.body, { childList: true, subtree: true });
  return () => {
    clearTimeout(pending);
    observer.disconnect();
    document.removeEventListener("focusin", onFocusIn);
  };
}
