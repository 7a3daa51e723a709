// What the Reports page's measurements share: its tabs, and one click timed to the frame that shows what
// it asked for.

export const ANIMATION_MS = 1600; // the charts' animations, covered by the longest stretch after a click

export const TABS = [
  { id: "spending", container: "spending-tab", rows: "spending-row" },
  { id: "income_expense", container: "income-expense-tab", rows: "trend-row" },
  { id: "net_worth", container: "net-worth-tab", rows: "net-worth-row" },
  // Its loading and empty states stand alone, outside the tab's own container.
  { id: "investments", container: "reports-page", rows: "performance-row" },
];

export const EMPTY_STATES = ['[data-testid="report-empty"]', '[data-testid="net-worth-first-snapshot"]'];

// Clicks the element (a CSS selector or an element) and resolves at the first frame in which the tab has
// drawn what the click asked for. A click that asks the back end for nothing counts once its content shows
// and a second has passed without a call.
export const CLICK_AND_TIME = `
  const [target, container, rows, empties, done] = arguments;
  const probe = window.__tavrineProbe;
  const callsBefore = probe.calls.length;
  const start = performance.now();
  (typeof target === "string" ? document.querySelector(target) : target).click();
  const drawn = () => {
    const calls = probe.calls.slice(callsBefore);
    if (calls.length === 0 && performance.now() - start < 1000) return false;
    if (calls.some((c) => c[1] === null)) return false;
    const tab = document.querySelector('[data-testid="' + container + '"]');
    if (!tab || tab.querySelector('[data-testid="report-loading"]')) return false;
    return tab.querySelector('[data-testid="' + rows + '"]') !== null || empties.some((css) => tab.querySelector(css) !== null);
  };
  const check = () => {
    if (!drawn()) return requestAnimationFrame(check);
    const frame = performance.now();
    const rowCount = document.querySelectorAll('[data-testid="' + rows + '"]').length;
    setTimeout(() => done({ start, frame, rowCount }), ${ANIMATION_MS});
  };
  requestAnimationFrame(check);`;
