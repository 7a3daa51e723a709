// Every page of the sidebar and every dialog that shows money, on a large household book, at four window
// sizes from the smallest to a full-screen one, in both themes: no amount or date may be cut, clipped,
// broken over two lines or covered (a long amount typed into a field included), no name cut with "…" may
// lack its tooltip, nothing may stick out of the page, the page's own controls (the sidebar's last entry,
// a dialog's buttons) must be reachable and uncovered, and every text must stand out from what lies
// behind it (a contrast of 4.5:1), the lock screen's lock-out message included. One program, one book;
// every view is photographed into e2e/artifacts. The window-sizes-*.test.mjs files run it, one theme and
// two sizes each, so that they run side by side; the lock screen is judged once per theme.
//
// The window is resized through WebDriver's Set Window Rect. e2e/run.sh's virtual screen (1920 x 1080) has
// no window manager, so the window has no decorations and the page gets exactly the size asked for, the
// full screen included; each size is read back from the page before it is judged.
import assert from "node:assert/strict";
import { appTest } from "./app.mjs";
import { BOOK, seedLargeBook } from "./large-book.mjs";
import { contrastFaults, controlFaults, figureFaults, resizeWindow } from "./layout-check.mjs";
import { NAV_LABELS, SLOW, clickCss, clickElement, clickText, eventually, sidebarLabels, snap, tid, waitGone, waitText } from "./pages.mjs";

// The sizes the files judge: the smallest window, the first width at which the wide layouts put cards
// side by side (the narrowest columns), the window as it opens, and a full-screen window.
export const SMALL_SIZES = [
  { width: 960, height: 640 },
  { width: 1024, height: 700 },
];
export const LARGE_SIZES = [
  { width: 1280, height: 840 },
  { width: 1920, height: 1080 },
];
const MAIN = "main";
const DIALOG = "[role=dialog]";
// The longest amount a household book holds, as a user types it: grouped the way the program shows it
// where the field reads groupings, as plain digits in a number field.
const LONG_AMOUNT = "12,34,56,789.00";
const LONG_DIGITS = "123456789.00";

// The pages, each with texts its data must show before it is judged; the calculators and the reports are
// judged once per tab.
const tab = (css) => async (app) => clickCss(app, css);
// A calculator's tab with the long amount typed into its amount field, which must read it as shown.
const calculator = (name, field, shown) => async (app) => {
  await clickCss(app, tid(`calc-tab-${name}`));
  await app.type(tid(field), LONG_AMOUNT);
  await waitText(app, tid(`${field}-shown`), shown);
};
// The cash-flow card's list of coming events opens on a click, and stays open while the page is shown.
const showCashEvents = async (app) => {
  if ((await app.execute("return document.querySelector(arguments[0])?.getAttribute('aria-expanded');", tid("cashflow-toggle"))) !== "true") {
    await clickCss(app, tid("cashflow-toggle"));
  }
  await app.find(tid("cashflow-events"), SLOW);
};
// The transactions' filter panel (its empty date range among them) opens on a click and stays open.
const showFilters = async (app) => {
  if ((await app.execute("return document.querySelector(arguments[0])?.getAttribute('aria-expanded');", tid("filter-toggle"))) !== "true") {
    await clickCss(app, tid("filter-toggle"));
  }
  await app.find(tid("filter-panel"), SLOW);
};
const VIEWS = [
  { name: "Dashboard", root: "dashboard-page", then: showCashEvents, shows: ["30-Day Cashflow Projection", BOOK.bill, BOOK.goal, "Sale of ancestral farmland"] },
  { name: "Transactions", root: "transactions-page", then: showFilters, shows: ["Sale of ancestral farmland"] },
  { name: "Accounts", root: "accounts-page", shows: [BOOK.bank.name, BOOK.broker.name] },
  { name: "Categories", root: "categories-page", shows: [BOOK.category] },
  { name: "Budgets", root: "budgets-page", shows: [BOOK.budget] },
  { name: "Financial Goals", root: "goals-page", shows: [BOOK.goal] },
  { name: "Bills", root: "bills-page", shows: [BOOK.bill] },
  { name: "Shopping List", root: "shopping-page", shows: ["Basmati rice"] },
  { name: "Warranties", root: "warranties-page", shows: ["Sony Bravia"] },
  { name: "CSV Import", root: "csv-import-page", shows: [] },
  { name: "Recurring Rules", root: "recurring-page", shows: [BOOK.rule] },
  { name: "Investments", root: "investments-page", shows: [BOOK.holding] },
  { name: "Debts & Loans", root: "debts-page", shows: [BOOK.debt] },
  { name: "Calculators", label: "Calculators (Loan & EMI)", root: "calculators-page", then: calculator("emi", "calc-principal", /^₹12,34,56,789\.00$/), shows: ["Monthly EMI"] },
  { name: "Calculators", label: "Calculators (SIP)", root: "calculators-page", then: calculator("sip", "calc-amount", /^₹12,34,56,789\.00$/), shows: [] },
  { name: "Calculators", label: "Calculators (Runway)", root: "calculators-page", then: calculator("runway", "calc-expenses", /^₹12,34,56,789\.00$/), shows: [] },
  { name: "Reports", label: "Reports (Spending)", root: "reports-page", then: tab(tid("reports-tab-spending")), ready: tid("spending-table"), shows: [] },
  { name: "Reports", label: "Reports (Income vs Expense)", root: "reports-page", then: tab(tid("reports-tab-income_expense")), ready: tid("trend-table"), shows: [] },
  { name: "Reports", label: "Reports (Net Worth)", root: "reports-page", then: tab(tid("reports-tab-net_worth")), ready: tid("net-worth-table"), shows: [] },
  { name: "Reports", label: "Reports (Investments)", root: "reports-page", then: tab(tid("reports-tab-investments")), shows: [BOOK.holding] },
  { name: "Settings", root: "settings-page", shows: [] },
];

// The dialogs that show money: where they open from, the figures typed into them, the switches that show
// their account pickers.
const DIALOGS = [
  { name: "New Transaction", open: { sidebar: /^New Transaction/ }, css: tid("txn-form"), type: { "txn-amount": LONG_DIGITS } },
  { name: "New Bill", page: "Bills", open: tid("bills-add"), css: tid("bill-form"), type: { "bill-form-amount": LONG_DIGITS } },
  { name: "New Budget", page: "Budgets", open: tid("budgets-add"), css: tid("budget-form"), type: { "budget-form-amount": LONG_DIGITS } },
  {
    name: "New Debt", page: "Debts & Loans", open: tid("debts-add"), css: tid("facility-form"),
    type: { "facility-principal": "150000000.00", "facility-draw": LONG_DIGITS, "facility-min": LONG_DIGITS }, switches: ["facility-deposit-on"],
  },
  { name: "Debt Repayment", page: "Debts & Loans", open: tid("debt-repay"), css: tid("repay-form"), type: { "repay-amount": LONG_DIGITS }, switches: ["repay-account-on"] },
  { name: "Debt Draw", page: "Debts & Loans", open: tid("debt-draw"), css: tid("draw-form"), type: { "draw-amount": LONG_DIGITS }, switches: ["draw-account-on"] },
  { name: "Debt Spend", page: "Debts & Loans", open: tid("debt-spend"), css: tid("spend-form"), type: { "spend-amount": LONG_DIGITS } },
  { name: "Debt History", page: "Debts & Loans", open: tid("debt-history"), css: tid("debt-history-dialog"), ready: tid("debt-history-row") },
  { name: "Edit Debt", page: "Debts & Loans", open: tid("debt-edit"), css: tid("debt-edit-form") },
  {
    name: "Add Holding", page: "Investments", open: tid("investments-add"), css: tid("holding-add-dialog"),
    type: { "holding-add-quantity": "1234.5678", "holding-add-avg": LONG_DIGITS, "holding-add-price": LONG_DIGITS },
  },
  { name: "Edit Holding", page: "Investments", open: tid("holding-edit"), css: tid("holding-edit-dialog") },
  { name: "Goal Deposit", page: "Financial Goals", open: tid("goal-contribute"), css: tid("contribution-form"), type: { "contribution-amount": LONG_DIGITS } },
];
const PAGE_ROOT = Object.fromEntries(VIEWS.map((view) => [view.name, tid(view.root)]));

// A dialog's own buttons: the submit button and the ones that close it.
const DIALOG_BUTTONS = `${DIALOG} button[type=submit], ${DIALOG} [data-testid$=-cancel], ${DIALOG} [data-testid$=-done]`;

async function useTheme(app, theme) {
  const current = await app.execute("return document.documentElement.classList.contains('theme-light') ? 'light' : 'dark';");
  if (current !== theme) await clickText(app, "aside button[title^='Switch to']", theme === "light" ? "Night Mode" : "Day Mode");
  await eventually(`the ${theme} theme`, () =>
    app.execute("return document.documentElement.classList.contains(arguments[0]);", `theme-${theme}`),
  );
}

// Nothing on the page is still loading: no spinner, no "Loading…"/"Calculating…" line, fonts in place.
const SETTLED = `
  const root = document.querySelector(arguments[0]);
  if (!root || document.fonts.status !== "loaded") return false;
  if (root.querySelector(".animate-spin")) return false;
  const text = root.innerText;
  if (/^(Loading|Calculating)\\b/m.test(text)) return false;
  return arguments[1].every((wanted) => text.includes(wanted)) && (!arguments[2] || root.querySelector(arguments[2]) !== null);`;

async function settle(app, css, shows = [], ready = null) {
  await eventually(`${css} to finish loading`, () => app.execute(SETTLED, css, shows, ready), SLOW);
}

// The pointer stays where the last click was, and what scrolls under it afterwards is hovered: a chart's
// tooltip would show over the figures being judged. A user reading the page points at nothing, so the
// pointer is put on the window's top left corner, on the sidebar's edge, before a view is judged.
async function parkPointer(app) {
  const move = { type: "pointerMove", duration: 0, x: 1, y: 1, origin: "viewport" };
  await app.driver.session("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [move] }] });
}

async function openView(app, view) {
  // An entry may carry a count after its label (the bills due).
  await clickText(app, "aside nav button", new RegExp(`^${view.name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}(\\s|$)`));
  await app.find(tid(view.root), SLOW);
  if (view.then) await view.then(app);
  await parkPointer(app);
  await settle(app, tid(view.root), view.shows, view.ready);
}

async function openDialog(app, dialog) {
  if (dialog.open.sidebar) await clickText(app, "aside button", dialog.open.sidebar);
  else await clickCss(app, dialog.open);
  await app.find(dialog.css, SLOW);
  for (const [id, text] of Object.entries(dialog.type ?? {})) await app.type(tid(id), text);
  for (const id of dialog.switches ?? []) {
    if (!(await app.execute("return document.querySelector(arguments[0]).checked;", tid(id)))) await clickCss(app, tid(id));
  }
  await settle(app, dialog.css, [], dialog.ready);
}

async function closeDialog(app, dialog) {
  await clickCss(app, `${dialog.css} button[aria-label=Close], ${dialog.css} [data-testid$=-done]`);
  await waitGone(app, dialog.css);
}

// Pictures of the main column from its top, one screenful after the other (at most six).
async function shotsOfColumn(shot, app, name) {
  const screens = await app.execute("const m = document.querySelector('main'); m.scrollTop = 0; return Math.ceil(m.scrollHeight / m.clientHeight);");
  await shot(name);
  for (let screen = 1; screen < Math.min(screens, 6); screen += 1) {
    await app.execute("const m = document.querySelector('main'); m.scrollTop = arguments[0] * m.clientHeight;", screen);
    await shot(`${name}-${screen + 1}`);
  }
  await app.execute("document.querySelector('main').scrollTop = 0;");
}

// "locked" while the lock screen shows its lock-out, "open" while its keys take presses, else null.
const KEYPAD_STATE = `
  if (/^Lockout active/.test(document.querySelector("[role=alert]")?.innerText ?? "")) return "locked";
  const key = [...document.querySelectorAll("button")].find((b) => b.innerText.trim() === "9");
  return key && !key.disabled ? "open" : null;`;

// Presses each digit on the lock screen's keypad once its keys take presses again.
async function enterOnKeypad(app, digits) {
  for (const digit of digits) {
    const key = await eventually(`keypad key ${digit}`, () =>
      app.execute(
        "return [...document.querySelectorAll('button')].find((b) => b.innerText.trim() === arguments[0] && !b.disabled) ?? null;",
        digit,
      ),
    );
    await clickElement(app, Object.values(key)[0]);
  }
}

// A page part with one fault of each kind the probe must find, and figures it must leave alone.
const FIXTURE = `
  <div data-testid="cut" style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">₹12,34,56,789.00</div>
  <div data-testid="broken" style="width:40px">2026-12-16</div>
  <div data-testid="covered" style="position:relative"><span>₹5,000.00</span><div style="position:absolute;inset:0;background:#f00"></div></div>
  <div data-testid="clipped" style="width:50px;overflow:hidden"><span style="white-space:nowrap">Due <b>12/05/2026</b></span></div>
  <div data-testid="untitled" style="width:50px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Household Groceries</div>
  <div data-testid="titled" title="Household Groceries" style="width:50px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Household Groceries</div>
  <select data-testid="picker" style="width:90px"><option>Savings - Balance: $5,462.43</option></select>
  <div data-testid="whole">-₹1,00,000.00 on May 12, 2026</div>
  <div data-testid="wide" style="width:2000px;height:4px"></div>
  <input data-testid="typed" style="width:60px;padding:0 8px;font:14px sans-serif" value="123456789.00">`;
// Texts of known contrast on a white part: grey on near-black, faded white, light grey on a wash of red
// (found), and white on near-black, dark red on a wash of red (left alone).
const CONTRAST_FIXTURE = `
  <div style="background:#18181b"><b style="color:#71717a">Due soon</b> <b style="color:#fff">Paid</b> <b style="color:#fff;opacity:0.3">Archived</b></div>
  <div style="background:rgba(239,68,68,0.1)"><b style="color:#a1a1aa">Lockout</b> <b style="color:#991b1b">Overdue</b></div>`;
const CONTRAST_FAULTS = ["Due soon", "Archived", "Lockout"];
const FIXTURE_FAULTS = [
  ["", "sticks out"],
  ["₹12,34,56,789.00", "is cut"],
  ["2026-12-16", "is broken over two lines"],
  ["₹5,000.00", "is covered"],
  ["12/05/2026", "is clipped"],
  ["Household Groceries", "is cut with …"],
  ["Savings - Balance: $5,462.43", "is cut"],
  ["123456789.00", "is cut"],
];


// One theme and some of the SIZES a test file, so that the files are judged side by side, each by a
// program of its own (a program's first pass also pays for each page's first load, so two sizes a file
// rather than one); `lockScreen` also judges the lock screen's lock-out message in that theme.
export function windowSizesTest(theme, sizes, { lockScreen = false } = {}) {
  const named = sizes.map((size) => `${size.width} × ${size.height}`).join(" and ");
  appTest(`amounts and dates are whole and uncovered on every page and dialog at ${named}, ${theme} theme`, { timeout: 1800000 }, async (app) => {
    const started = Date.now();
    // The probe itself, on a part of the page built with known faults.
    await app.execute(
      "const part = document.createElement('div'); part.id = 'probe-fixture'; part.innerHTML = arguments[0];" +
        "part.style.cssText = 'position:fixed;left:0;top:0;width:400px;z-index:100;background:#fff;color:#000;font:14px sans-serif';" +
        "document.body.append(part);",
      FIXTURE,
    );
    const found = (await figureFaults(app, "#probe-fixture")).faults;
    await app.execute("document.getElementById('probe-fixture').innerHTML = arguments[0];", CONTRAST_FIXTURE);
    const lowContrast = (await contrastFaults(app, "#probe-fixture")).faults.map((f) => f.text);
    await app.execute("document.getElementById('probe-fixture').remove();");
    assert.deepEqual(lowContrast, CONTRAST_FAULTS);
    assert.deepEqual(
      found.map((f) => [f.text, FIXTURE_FAULTS.find(([text, why]) => text === f.text && f.why.startsWith(why))?.[1] ?? f.why]),
      FIXTURE_FAULTS,
    );

    await seedLargeBook(app);
    // The store read the empty book at start-up: load the page again, as a restart would.
    await app.execute("location.reload();");
    await app.waitForBridge();
    assert.equal((await sidebarLabels(app)).length, NAV_LABELS.length);
    await eventually("the book's accounts in the store", () => app.execute(SETTLED, MAIN, [BOOK.bank.name], null), SLOW);

    const faults = [];
    // Each fault is told as it is found too, so that a run cut short still names what it found.
    const report = (where, found) =>
      found.forEach((f) => {
        const line = `${where}: ${f.text ? `"${f.text}" ` : ""}${f.why}${f.where ? ` (${f.where})` : ""}`;
        console.log(`window sizes: ${line}`);
        faults.push(line);
      });
    let figures = 0;

    await useTheme(app, theme);
    for (const size of sizes) {
      await resizeWindow(app, size);
      const at = `at ${size.width} × ${size.height}, ${theme} theme`;
      const shot = (name) => snap(app, `layout-${size.width}x${size.height}-${theme}-${name}`);

      // The sidebar: its last entry can be reached and is not covered; from the default size up, every
      // entry shows without scrolling.
      report(`Sidebar ${at}`, (await controlFaults(app, "aside nav button:last-child")).faults);
      if (size.height >= 840) {
        const overflow = await app.execute("const nav = document.querySelector('aside nav'); return nav.scrollHeight - nav.clientHeight;");
        if (overflow > 0) faults.push(`Sidebar ${at}: "Settings" needs scrolling (${overflow}px of the list are hidden)`);
      }

      for (const view of VIEWS) {
        await openView(app, view);
        const name = view.label ?? view.name;
        await shotsOfColumn(shot, app, name);
        const result = await figureFaults(app, tid(view.root));
        figures += result.checked;
        report(`${name} ${at}`, result.faults);
        report(`${name} ${at}`, (await contrastFaults(app, tid(view.root))).faults);
      }

      for (const dialog of DIALOGS) {
        if (dialog.page) {
          const onPage = await app.execute("return document.querySelector(arguments[0]) !== null;", PAGE_ROOT[dialog.page]);
          if (!onPage) await openView(app, VIEWS.find((view) => view.name === dialog.page));
        }
        await openDialog(app, dialog);
        await shot(`dialog-${dialog.name}`);
        // The buttons are checked first, as the dialog opened: they must be in sight without scrolling.
        report(`${dialog.name} dialog ${at}`, (await controlFaults(app, DIALOG_BUTTONS, { stayPut: true })).faults);
        const result = await figureFaults(app, DIALOG);
        figures += result.checked;
        report(`${dialog.name} dialog ${at}`, result.faults);
        report(`${dialog.name} dialog ${at}`, (await contrastFaults(app, DIALOG)).faults);
        await closeDialog(app, dialog);
      }
      console.log(`window sizes: ${at} checked after ${Math.round((Date.now() - started) / 1000)} s`);
    }

    // The lock screen's lock-out message: five wrong PINs on the keypad bring it up, and once locked,
    // the next entry after a reload brings it up again.
    if (lockScreen) {
      await app.invoke("set_initial_pin", { pin: "135790" });
      // The program keeps the theme in its settings and a local copy, where "light" wins.
      await app.invoke("set_app_theme", { theme });
      await app.execute("localStorage.setItem('tavrine_desktop_theme', arguments[0]); location.reload();", theme);
      await app.waitForBridge();
      await app.find(tid("pin-dots"), SLOW);
      // The screen may know of the lock-out from the start, or learn of it from the next entry.
      for (let attempt = 0; ; attempt += 1) {
        const state = await eventually("the keypad or the lock-out", () => app.execute(KEYPAD_STATE));
        if (state === "locked") break;
        assert.ok(attempt < 5, "five wrong PINs did not lock the screen");
        await enterOnKeypad(app, "999999");
      }
      await waitText(app, "[role=alert]", /^Lockout active\. Try again in \d+s$/);
      assert.ok(await app.execute("return document.documentElement.classList.contains(arguments[0]);", `theme-${theme}`), `the lock screen in the ${theme} theme`);
      await snap(app, `layout-lock-screen-${theme}`);
      report(`Lock screen, ${theme} theme`, (await contrastFaults(app, "body")).faults);
    }

    console.log(`window sizes: ${figures} figures judged in ${Math.round((Date.now() - started) / 1000)} s`);
    if (faults.length > 0) assert.fail(`${faults.length} figures or controls cannot be read or reached:\n${faults.join("\n")}`);
    // The book shows a few hundred figures in each pass; far fewer means the pages were judged empty.
    assert.ok(figures > 150 * sizes.length, `only ${figures} figures were found: the pages did not show the book`);
  });
}
