// Every dialog of every page from the keyboard, on one program and one household book: opened by its
// shortcut or by Enter on its button, it takes the focus, Tab and Shift+Tab go round inside it, Escape
// closes it (where it is to close on Escape) and the focus is back on what opened it. A date field's
// Escape leaves the transaction form open with what was typed, and the lock screen's wipe dialog
// empties its field on Escape.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { seedLargeBook } from "./lib/large-book.mjs";
import { CONTROL, SLOW, closeWizard, eventually, openPage, pressKeys, snap, tid, waitGone } from "./lib/pages.mjs";

const TAB = "\uE004";
const SHIFT = "\uE008";
const ENTER = "\uE007";
const ESCAPE = "\uE00C";

// The dialogs, page by page: `open` is the button (Enter on it) or the keys that open the dialog; `escape`
// false where Escape is to leave the dialog open, which then closes by `close`.
const PAGES = [
  ["Dashboard", "dashboard-page", [
    { name: "New Transaction (Ctrl+N)", keys: [CONTROL, "n"], dialog: "txn-form" },
    { name: "Command Palette (Ctrl+K)", keys: [CONTROL, "k"], dialog: "command-palette" },
    { name: "Bill Reminders", open: "bill-bell", dialog: "bill-popover" },
  ]],
  ["Accounts", "accounts-page", [
    { name: "Create New Account", open: "accounts-add", dialog: "account-form" },
    { name: "Edit Account", open: "account-edit", dialog: "account-form" },
    { name: "Audit Ledger", open: "account-ledger", dialog: "ledger-dialog" },
  ]],
  ["Transactions", "transactions-page", [
    { name: "Add Transaction", open: "transactions-add", dialog: "txn-form" },
    { name: "Edit Transaction", open: "transaction-edit", dialog: "txn-form" },
    { name: "Clone Transaction", open: "transaction-clone", dialog: "txn-form" },
  ]],
  ["Categories", "categories-page", [
    { name: "Add Category", open: "category-add", dialog: "category-form" },
    { name: "Edit Category", open: "category-edit", dialog: "category-form" },
  ]],
  ["Budgets", "budgets-page", [
    { name: "Create Budget", open: "budgets-add", dialog: "budget-form" },
    { name: "Edit Budget", open: "budget-edit", dialog: "budget-form" },
    { name: "Delete Budget", open: "budget-delete", dialog: "budget-delete-dialog" },
  ]],
  ["Financial Goals", "goals-page", [
    { name: "Create Goal", open: "goals-add", dialog: "goal-form" },
    { name: "Edit Goal", open: "goal-edit", dialog: "goal-form" },
    { name: "Add to Goal", open: "goal-contribute", dialog: "contribution-form" },
  ]],
  // The sidebar's entry carries the number of due reminders after its name.
  [/^Bills\b/, "bills-page", [
    { name: "Add Bill", open: "bills-add", dialog: "bill-form" },
    { name: "Edit Bill", open: "bill-edit", dialog: "bill-form" },
    { name: "Delete Bill", open: "bill-delete", dialog: "bill-delete-dialog" },
  ]],
  ["Warranties", "warranties-page", [
    { name: "Add Warranty", open: "warranty-add", dialog: "warranty-form" },
    { name: "Edit Warranty", open: "warranty-edit", dialog: "warranty-form" },
    { name: "Delete Warranty", open: "warranty-delete", dialog: "warranty-delete-dialog" },
  ]],
  ["Recurring Rules", "recurring-page", [
    { name: "New Rule", open: "rules-add", dialog: "rule-form" },
    { name: "Edit Rule", open: "rule-edit", dialog: "rule-form" },
  ]],
  ["Investments", "investments-page", [
    { name: "Add Holding", open: "investments-add", dialog: "holding-add-dialog" },
    { name: "Update Prices", open: "investments-bulk", dialog: "bulk-price-dialog" },
    { name: "Edit Holding", open: "holding-edit", dialog: "holding-edit-dialog" },
    { name: "Price History", open: "holding-history", dialog: "price-history-dialog" },
  ]],
  ["Debts & Loans", "debts-page", [
    { name: "New Facility", open: "debts-add", dialog: "facility-form" },
    { name: "Edit Debt", open: "debt-edit", dialog: "debt-edit-form" },
    { name: "Debt History", open: "debt-history", dialog: "debt-history-dialog" },
    { name: "Repayment", open: "debt-repay", dialog: "repay-form" },
    { name: "Draw", open: "debt-draw", dialog: "draw-form" },
    { name: "Spend", open: "debt-spend", dialog: "spend-form" },
  ]],
  ["Settings", "settings-page", [
    { name: "Base Currency", open: "settings-change-base-currency", dialog: "base-currency-dialog" },
    { name: "Exchange Rate", open: "settings-add-rate", dialog: "exchange-rate-dialog" },
    { name: "Payment Method", open: "payment-methods-add", dialog: "payment-method-form" },
    { name: "Change PIN", open: "settings-change-pin", dialog: "change-pin-dialog" },
    { name: "Backup to Folder", open: "backup-to-folder", dialog: "backup-folder-dialog" },
    { name: "Restore Backup", open: "backup-restore", dialog: "restore-confirm-dialog" },
    { name: "Reset App Data", open: "danger-reset", dialog: "reset-dialog" },
    { name: "Quick Setup", open: "settings-run-wizard", dialog: "quick-setup-wizard", escape: false, close: "wizard-close" },
  ]],
];

// The dialog's stops (what Tab can reach in it, in document order) and where the focus is among them;
// with arguments[1] set, the focus is put on the last stop first.
const WHERE = `
  const dialog = document.querySelector(arguments[0]);
  if (!dialog) return null;
  const stops = [...dialog.querySelectorAll("a[href], button, input, select, textarea, [tabindex]")]
    .filter((e) => e.tabIndex >= 0 && !e.disabled && e.checkVisibility({ visibilityProperty: true }));
  if (arguments[1]) stops[stops.length - 1].focus();
  const active = document.activeElement;
  return {
    inside: dialog.contains(active) && active !== document.body,
    first: active === stops[0],
    last: active === stops[stops.length - 1],
    stops: stops.length,
    what: active ? active.outerHTML.slice(0, 120) : null,
  };`;

const where = (app, css, focusLast = false) => app.execute(WHERE, css, focusLast);
const focus = (app, css) => app.execute("document.querySelector(arguments[0]).focus();", css);

// Lets the page react to a key: two frames.
const settle = (app) =>
  app.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");

async function openWithKeyboard(app, entry) {
  if (entry.keys) {
    // What has the focus when the shortcut is pressed opens the dialog: a button of the page.
    await app.execute(`const button = document.querySelector("main button"); button.focus(); window.__dialogOpener = button;`);
    await pressKeys(app, ...entry.keys);
  } else {
    await app.find(tid(entry.open), SLOW);
    await app.execute(
      `const opener = document.querySelector(arguments[0]);
       opener.scrollIntoView({ block: "center" });
       opener.focus();
       window.__dialogOpener = opener;`,
      tid(entry.open),
    );
    await pressKeys(app, ENTER);
  }
  await app.find(tid(entry.dialog), SLOW);
}

// Tab from the last stop comes round to the first, Shift+Tab from the first back to the last.
async function checkTabGoesRound(app, css, name) {
  await where(app, css, true);
  await pressKeys(app, TAB);
  const forward = await where(app, css);
  assert.ok(forward.inside && forward.first, `${name}: Tab from the last stop went to ${forward.what}`);
  await pressKeys(app, SHIFT, TAB);
  const back = await where(app, css);
  assert.ok(back.inside && back.last, `${name}: Shift+Tab from the first stop went to ${back.what}`);
}

async function checkDialog(app, entry) {
  const css = tid(entry.dialog);
  await openWithKeyboard(app, entry);
  const opened = await eventually(`the focus inside ${entry.name}`, async () => {
    const now = await where(app, css);
    return now?.inside ? now : null;
  });
  assert.ok(opened.stops > 0, `${entry.name} has nothing to take the focus`);
  await checkTabGoesRound(app, css, entry.name);

  await pressKeys(app, ESCAPE);
  if (entry.escape === false) {
    await settle(app);
    assert.ok((await where(app, css))?.inside, `${entry.name} closed on Escape`);
    await focus(app, tid(entry.close));
    await pressKeys(app, ENTER);
  }
  await waitGone(app, css);
  await settle(app);
  const back = await app.execute("return document.activeElement === window.__dialogOpener || document.activeElement?.outerHTML.slice(0, 120);");
  assert.equal(back, true, `${entry.name}: the focus is not back on its opener but on ${back}`);
}

appTest("every dialog of every page takes the keyboard, keeps it and gives it back", { timeout: 240000 }, async (app) => {
  // The wizard of a first start: it takes the focus, keeps Tab inside and does not close on Escape.
  const wizard = tid("quick-setup-wizard");
  await app.find(wizard, SLOW);
  await eventually("the focus inside the wizard", async () => (await where(app, wizard))?.inside);
  await checkTabGoesRound(app, wizard, "Quick Setup");
  await pressKeys(app, ESCAPE);
  await settle(app);
  assert.ok((await where(app, wizard))?.inside, "the wizard closed on Escape");
  await closeWizard(app);

  await seedLargeBook(app);
  await app.invoke("create_backup", { customDestFolder: null });
  // The pages read the book afresh as they open; the dashboard shows the reminders' bell once read.
  await app.execute("location.reload();");
  await app.find(tid("dashboard-page"), SLOW);

  for (const [label, root, dialogs] of PAGES) {
    if (label !== "Dashboard") await openPage(app, label, tid(root));
    for (const entry of dialogs) await checkDialog(app, entry);
  }

  // ---- a date field's Escape is the field's: the form stays open with what was typed ----------------
  await openPage(app, "Transactions", tid("transactions-page"));
  await openWithKeyboard(app, { keys: [CONTROL, "n"], dialog: "txn-form" });
  await app.type(tid("txn-note"), "Lunch with the team");
  await focus(app, tid("txn-date"));
  await pressKeys(app, ESCAPE);
  await settle(app);
  assert.equal(await app.execute("return document.querySelector(arguments[0])?.value ?? null;", tid("txn-note")), "Lunch with the team");
  assert.ok((await where(app, tid("txn-form"))).inside);
  await snap(app, "dialogs-keyboard-date-escape");
  // Tab goes on through the date's parts; from a plain field Escape closes the form.
  await focus(app, tid("txn-note"));
  await pressKeys(app, ESCAPE);
  await waitGone(app, tid("txn-form"));

  // ---- opened with the mouse (the focus leaves the page's button for the form), then a click on the
  // form's text: Tab stays in the form and Escape still closes it ---------------------------------------
  await app.click(tid("transactions-add"));
  await app.find(tid("txn-form"), SLOW);
  await app.click(`${tid("txn-form")} h2`);
  await pressKeys(app, TAB);
  const afterClick = await where(app, tid("txn-form"));
  assert.ok(afterClick.inside, `Tab after a click on the form's heading went to ${afterClick.what}`);
  await pressKeys(app, ESCAPE);
  await waitGone(app, tid("txn-form"));

  // ---- a date typed into a form that lets its date field go once a date is picked: the field keeps the
  // focus key after key (this web view's date field has no calendar, only its parts to type into) ------
  await openPage(app, /^Bills\b/, tid("bills-page"));
  await openWithKeyboard(app, { open: "bills-add", dialog: "bill-form" });
  await focus(app, tid("bill-form-due"));
  const dueDates = [await app.execute("return document.querySelector(arguments[0]).value;", tid("bill-form-due"))];
  for (let step = 0; step < 2; step += 1) {
    await pressKeys(app, "\uE013"); // arrow up: the next value of the date's part in the field
    dueDates.push(await app.execute("return document.activeElement === document.querySelector(arguments[0]) && document.activeElement.value;", tid("bill-form-due")));
  }
  assert.equal(new Set(dueDates).size, 3, `the due date read ${dueDates.join(", ")}`);
  assert.ok(dueDates.every((date) => /^\d{4}-\d{2}-\d{2}$/.test(date)), dueDates.join(", "));
  await pressKeys(app, ESCAPE); // the date field's own: the form stays
  await focus(app, tid("bill-form-name"));
  await pressKeys(app, ESCAPE);
  await waitGone(app, tid("bill-form"));

  // ---- the lock screen's wipe dialog: Escape closes it and empties its field ------------------------
  await app.invoke("set_initial_pin", { pin: "135790" });
  await app.execute("location.reload();");
  await eventually("the lock screen", () =>
    app.execute(`return [...document.querySelectorAll("button")].find((b) => b.innerText.trim() === "Forgot your PIN?") ?? null;`),
  );
  await app.execute(
    `const button = [...document.querySelectorAll("button")].find((b) => b.innerText.trim() === "Forgot your PIN?");
     button.focus();
     window.__dialogOpener = button;`,
  );
  await pressKeys(app, ENTER);
  const wipe = "[role=dialog][aria-labelledby=wipe-dialog-title]";
  await app.find(wipe, SLOW);
  await eventually("the focus in the wipe field", () => app.execute("return document.activeElement?.id === 'wipe-confirm';"));
  await checkTabGoesRound(app, wipe, "Wipe Data");
  await app.type("#wipe-confirm", "WIPE");
  await pressKeys(app, ESCAPE);
  await waitGone(app, wipe);
  assert.ok(await app.execute("return document.activeElement === window.__dialogOpener;"), "the focus is back on Forgot your PIN?");
  await pressKeys(app, ENTER);
  await app.find(wipe, SLOW);
  assert.equal(await app.execute("return document.querySelector('#wipe-confirm').value;"), "");
});
