// What the page tests do again and again on top of lib/app.mjs: find things by their visible text, use
// the sidebar, keys with modifiers, select boxes, alert boxes, and read the database file with the
// sqlite3 program. Every wait polls a condition; none sleeps for a fixed time.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { elementRef } from "./webdriver.mjs";

// The machine running these may be busy: a page that needs several back-end calls gets this long.
export const SLOW = 30000;

// The sidebar's sixteen pages, in their order.
export const NAV_LABELS = [
  "Dashboard", "Transactions", "Accounts", "Categories", "Budgets", "Financial Goals", "Bills", "Shopping List",
  "Warranties", "CSV Import", "Recurring Rules", "Investments", "Debts & Loans", "Calculators", "Reports", "Settings",
];

// The CSS selector of a data-testid.
export const tid = (id) => `[data-testid="${id}"]`;

const ELEMENT_KEY = Object.keys(elementRef("x"))[0];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `probe` until it returns something truthy, and returns that.
export async function eventually(what, probe, timeoutMs = SLOW) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? ` (${last.message})` : ""}`);
    await sleep(150);
  }
}

// appTest options whose test root has a Downloads folder in its home that the desktop's user-dirs file
// names. The program reads the folder once, at start-up, so the root is made before it starts: when the
// test runs (reading `root`), so that a test left out of a run leaves nothing behind.
export function withDownloads(options = {}) {
  let root = null;
  return {
    ...options,
    get root() {
      if (root === null) {
        root = mkdtempSync(join(tmpdir(), "tavrine-e2e-"));
        const home = join(root, "home");
        mkdirSync(join(home, "Downloads"), { recursive: true });
        mkdirSync(join(home, ".config"), { recursive: true });
        writeFileSync(join(home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
      }
      return root;
    },
  };
}

// The element (its WebDriver id) among `css` matches whose visible text, trimmed, is `text` (or matches
// it, for a RegExp). Waits for it to appear.
export async function findByText(app, css, text, timeoutMs = SLOW) {
  const pattern = text instanceof RegExp ? { source: text.source, flags: text.flags } : null;
  return eventually(
    `${css} with text ${text}`,
    async () => {
      const found = await app.execute(
        `const [css, text, pattern] = arguments;
         const wanted = pattern ? new RegExp(pattern.source, pattern.flags) : null;
         return [...document.querySelectorAll(css)].find((el) => {
           const shown = el.innerText.trim();
           return wanted ? wanted.test(shown) : shown === text;
         }) ?? null;`,
        css,
        text instanceof RegExp ? "" : text,
        pattern,
      );
      return found ? found[ELEMENT_KEY] : null;
    },
    timeoutMs,
  );
}

// Clicks an element after bringing it into the middle of its scrolling box: the driver scrolls only the
// document, and the sidebar's list and the dialogs scroll on their own.
export async function clickElement(app, id) {
  await app.execute("arguments[0].scrollIntoView({ block: 'center', inline: 'nearest' });", elementRef(id));
  await app.driver.click(id);
}

export async function clickText(app, css, text) {
  await clickElement(app, await findByText(app, css, text));
}

export async function clickCss(app, css) {
  await clickElement(app, await app.find(css, SLOW));
}

// Visible texts of every match of `css`, in document order.
export function texts(app, css) {
  return app.execute(
    "return [...document.querySelectorAll(arguments[0])].map((el) => el.innerText.trim());",
    css,
  );
}

// The error page that takes the whole window's place when a page fails to draw (shell/ErrorBoundary.tsx).
export const ERROR_PAGE_TEXT = "Something went wrong";
export function errorPageShown(app) {
  return app.execute("return [...document.querySelectorAll('h1')].some((h) => h.innerText.trim() === arguments[0]);", ERROR_PAGE_TEXT);
}

export function exists(app, css) {
  return app.execute("return document.querySelector(arguments[0]) !== null;", css);
}

export async function waitGone(app, css, timeoutMs = SLOW) {
  await eventually(`${css} to go`, async () => !(await exists(app, css)), timeoutMs);
}

// Waits until the text of the first match of `css` satisfies `check` (a string, a RegExp or a predicate)
// and returns that text.
export async function waitText(app, css, check, timeoutMs = SLOW) {
  const ok =
    typeof check === "function" ? check : check instanceof RegExp ? (t) => check.test(t) : (t) => t === check;
  return eventually(
    `${css} to read ${check}`,
    async () => {
      const text = await app.execute(
        "const el = document.querySelector(arguments[0]); return el ? el.innerText.trim() : null;",
        css,
      );
      return text !== null && ok(text) ? text : null;
    },
    timeoutMs,
  );
}

// The CSV preview's rows as their first three cells (number, status, date), once all `count` rows are in:
// the preview asks the file's reader for its rows after the counts are shown, so they are waited for.
export function csvPreviewRows(app, count) {
  return eventually(`the CSV preview's ${count} rows`, async () => {
    const shown = await app.execute(
      `return [...document.querySelectorAll(arguments[0])].map((row) => [...row.cells].slice(0, 3).map((c) => c.innerText.trim()));`,
      tid("csv-preview-row"),
    );
    return shown.length === count && shown.every(([, status]) => status !== "") ? shown : null;
  });
}

// The sidebar's page entries, once the main layout is up.
export async function sidebarLabels(app) {
  await eventually("the sidebar", async () => (await texts(app, "aside nav button")).length > 0);
  return texts(app, "aside nav button");
}

export async function openPage(app, label, pageCss) {
  await clickText(app, "aside nav button", label);
  if (pageCss) await app.find(pageCss, SLOW);
}

// On a first start the quick-setup wizard opens over the main layout; a user who does not want it closes it.
export async function closeWizard(app) {
  await app.find("[data-testid=quick-setup-wizard]", SLOW);
  await app.click("[data-testid=wizard-close]");
  await waitGone(app, "[data-testid=quick-setup-wizard]");
}

// Presses keys together, e.g. pressKeys(app, CONTROL, "k"): all go down in order, then up in reverse.
export const CONTROL = "\uE009";
export async function pressKeys(app, ...keys) {
  const down = keys.map((value) => ({ type: "keyDown", value }));
  const up = [...keys].reverse().map((value) => ({ type: "keyUp", value }));
  await app.driver.session("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
  await app.driver.session("DELETE", "/actions");
}

// Picks the option whose text is `text` (or matches it) in a select box, the way a user clicks it.
export async function choose(app, selectCss, text) {
  await clickElement(app, await findByText(app, `${selectCss} option`, text));
  const chosen = await app.execute(
    "const s = document.querySelector(arguments[0]); return s.options[s.selectedIndex]?.text.trim();",
    selectCss,
  );
  const ok = text instanceof RegExp ? text.test(chosen) : chosen === text;
  if (!ok) throw new Error(`${selectCss} shows ${chosen}, not ${text}`);
}

// Waits for the page's alert box, returns its text and accepts it.
export async function acceptAlert(app, timeoutMs = SLOW) {
  const text = await eventually("an alert box", () => app.driver.session("GET", "/alert/text"), timeoutMs);
  await app.driver.session("POST", "/alert/accept", {});
  return text;
}

// The number a formatted amount shows ("₹11,749.50" → 11749.5, "-€0.00" → -0).
// A new account through the bridge, as the Accounts page creates one.
export function createAccount(app, name, type, currency, openingBalance) {
  return app.invoke("create_account", { payload: { name, type, currency, opening_balance: openingBalance } });
}

// Every account's balance by its name, as the back end keeps it.
export async function balancesByName(app, includeArchived = false) {
  return Object.fromEntries((await app.invoke("get_accounts", { includeArchived })).map((a) => [a.name, a.current_balance]));
}

export function amountOf(text) {
  const cleaned = text.replace(/[^0-9.\-]/g, "");
  const value = Number.parseFloat(cleaned);
  if (!Number.isFinite(value)) throw new Error(`no amount in ${JSON.stringify(text)}`);
  return value;
}

// A screenshot of what is on screen now: the page is let paint twice first, or the picture may show an
// older frame (a dialog closed a moment ago, half of it redrawn).
export async function snap(app, name) {
  await app.executeAsync(`
    const done = arguments[0];
    const fallback = setTimeout(done, 2000); // frames are not drawn while the view is hidden
    requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(fallback); done(); }));`);
  // The picture is a record of the run, not part of what is tested: a driver too slow to take it on a
  // loaded machine leaves the artefact out and the test goes on.
  try {
    return await app.screenshot(name, 60000);
  } catch (error) {
    console.warn(`screenshot ${name} not kept: ${error.message}`);
    return null;
  }
}

// Rows of a query against the program's database file, through the sqlite3 program, as objects.
export function sql(dbPath, query) {
  const out = execFileSync("sqlite3", ["-readonly", "-json", dbPath, query], { encoding: "utf8" });
  return out.trim() === "" ? [] : JSON.parse(out);
}
