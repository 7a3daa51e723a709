// What the user was typing survives a lock (Ctrl+L, the auto-lock, the palette's "Lock Vault Now"):
// the dialog comes back as it was, except the transaction form, which the lock closes for good. Nothing
// of the page is readable or reachable behind the lock screen. And when the focused control goes away,
// the focus lands on a control that is still shown, never on the page's body.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import {
  CONTROL,
  SLOW,
  acceptAlert,
  clickCss,
  clickElement,
  closeWizard,
  eventually,
  exists,
  findByText,
  openPage,
  pressKeys,
  snap,
  tid,
  waitGone,
} from "./lib/pages.mjs";

const PIN = "246810";
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const TAB = "\uE004";

const lockScreen = (app) => app.find(tid("pin-dots"), SLOW);
const mainLayoutShown = (app) =>
  eventually("the main layout", () => app.execute("return document.querySelector('aside')?.checkVisibility() === true;"));

async function enterOnKeypad(app, digits) {
  for (const digit of digits) {
    const key = await eventually(`keypad key ${digit}`, () =>
      app.execute(
        `return [...document.querySelectorAll("button")].find((b) => b.innerText.trim() === arguments[0] && !b.disabled && b.checkVisibility()) ?? null;`,
        digit,
      ),
    );
    await clickElement(app, Object.values(key)[0]);
  }
}

async function unlock(app) {
  await enterOnKeypad(app, PIN);
  await mainLayoutShown(app);
}

// While the lock screen shows: no text of the page is drawn, nothing of it is in the accessibility tree
// (hidden and inert), and Tab never reaches it.
async function assertNothingBehind(app, typed) {
  const behind = await app.execute(`
    const layout = document.querySelector("aside").parentElement;
    return {
      hidden: layout.hidden && layout.inert && !layout.checkVisibility(),
      readable: document.body.innerText,
      values: [...document.querySelectorAll("input")].filter((i) => i.checkVisibility()).map((i) => i.value),
    };`);
  assert.ok(behind.hidden, "the main layout is hidden and inert");
  assert.ok(!behind.readable.includes("Dashboard"), behind.readable);
  assert.ok(!behind.values.includes(typed), "no field of the page is shown");
  for (let press = 0; press < 3; press += 1) {
    await pressKeys(app, TAB);
    const inside = await app.execute("return document.querySelector('aside').parentElement.contains(document.activeElement);");
    assert.equal(inside, false, "Tab stays out of the page behind the lock");
  }
}

// The element that has the focus: shown, not the body; `within` names where it has to be.
const focused = (app) =>
  app.execute(`
    const active = document.activeElement;
    return {
      shown: !!active && active !== document.body && active.checkVisibility(),
      testId: active?.dataset?.testid ?? null,
      tag: active?.tagName ?? null,
      dialog: active?.closest("[role=dialog]")?.dataset?.testid ?? null,
      what: active?.outerHTML.slice(0, 120) ?? null,
    };`);

async function focusLandsShown(app, what, check = () => true) {
  return eventually(`the focus on a shown control after ${what}`, async () => {
    const now = await focused(app);
    return now.shown && check(now) ? now : null;
  });
}

const fieldValue = (app, css) => app.execute("return document.querySelector(arguments[0])?.value ?? null;", css);

appTest(
  "a half-typed dialog survives each kind of lock, the transaction form does not, and a lost focus lands on a shown control",
  { timeout: 300000 },
  async (app) => {
    await closeWizard(app);
    await app.invoke("create_account", { payload: { name: "Everyday Bank", type: "bank", currency: "INR", opening_balance: 5000 } });
    // The auto-lock reads its minutes when it starts, at the unlock after the PIN is made. The wizard,
    // closed once, is not to open again at that unlock (the account above came in through the bridge).
    await app.execute("localStorage.setItem('tavrine_autolock_minutes', '1'); localStorage.setItem('tavrine_wizard_completed', 'true');");

    await openPage(app, "Settings", tid("settings-page"));
    await clickCss(app, tid("settings-lock-now"));
    await lockScreen(app);
    await enterOnKeypad(app, PIN);
    await findByText(app, "p", "Confirm your 6-digit Master PIN");
    await enterOnKeypad(app, PIN);
    await mainLayoutShown(app);

    // ---- Ctrl+L over the account form ---------------------------------------------------------------
    await openPage(app, "Accounts", tid("accounts-page"));
    await clickCss(app, tid("accounts-add"));
    await app.find(tid("account-form"), SLOW);
    await app.type(tid("account-form-name"), "Holiday fund");
    await pressKeys(app, CONTROL, "l");
    await lockScreen(app);
    await assertNothingBehind(app, "Holiday fund");
    await snap(app, "lock-over-account-form");
    await unlock(app);
    assert.equal(await fieldValue(app, tid("account-form-name")), "Holiday fund");
    await focusLandsShown(app, "the unlock", (now) => now.testId === "account-form-name");
    await pressKeys(app, ESCAPE);
    await waitGone(app, tid("account-form"));

    // ---- the auto-lock over the bill form -----------------------------------------------------------
    await openPage(app, "Bills", tid("bills-page"));
    await clickCss(app, tid("bills-add"));
    await app.find(tid("bill-form"), SLOW);
    await app.type(tid("bill-form-name"), "Water bill");
    await app.type(tid("bill-form-amount"), "640");
    // Left alone: one minute without input locks the window.
    await app.find(tid("pin-dots"), 150000);
    await assertNothingBehind(app, "Water bill");
    await unlock(app);
    assert.equal(await fieldValue(app, tid("bill-form-name")), "Water bill");
    assert.equal(await fieldValue(app, tid("bill-form-amount")), "640");
    await focusLandsShown(app, "the auto-lock's unlock", (now) => now.testId === "bill-form-amount");
    await clickCss(app, tid("bill-form-save"));
    await waitGone(app, tid("bill-form"));

    // ---- "Lock Vault Now" over the transaction form closes it for good ------------------------------
    await pressKeys(app, CONTROL, "n");
    await app.find(tid("txn-form"), SLOW);
    await app.type(tid("txn-amount"), "12");
    await pressKeys(app, CONTROL, "k");
    await app.type(tid("command-palette-input"), "Lock Vault");
    await clickCss(app, tid("palette-item-act-lock"));
    await lockScreen(app);
    await unlock(app);
    await app.find(tid("bills-list"), SLOW);
    assert.equal(await exists(app, tid("txn-form")), false, "the lock closed the transaction form");

    // ---- the one Escape that closes the palette and the transaction form ---------------------------
    await pressKeys(app, CONTROL, "n");
    await app.find(tid("txn-form"), SLOW);
    await pressKeys(app, CONTROL, "k");
    await app.find(tid("command-palette"), SLOW);
    await pressKeys(app, ESCAPE);
    await waitGone(app, tid("txn-form"));
    assert.equal(await exists(app, tid("command-palette")), false);
    await focusLandsShown(app, "the one Escape", (now) => now.tag === "H1");

    // ---- "Mark as Paid" takes the card out of Upcoming Dues -----------------------------------------
    // Pressed by the pointer: a key held down while the confirmation box blocks the page never comes up.
    await app.execute("document.querySelector(arguments[0]).focus();", tid("bill-pay"));
    await clickCss(app, tid("bill-pay"));
    await acceptAlert(app);
    await eventually("the bill paid", async () => (await app.invoke("get_bills"))[0]?.is_paid === 1);
    await waitGone(app, tid("bill-card"));
    // The only card went, and the list with it: the page's heading.
    await focusLandsShown(app, "Mark as Paid", (now) => now.tag === "H1");

    // ---- the wizard's "Back" on its second step ------------------------------------------------------
    await openPage(app, "Settings", tid("settings-page"));
    await clickCss(app, tid("settings-run-wizard"));
    await app.find(tid("quick-setup-wizard"), SLOW);
    await clickCss(app, tid("wizard-next"));
    await app.execute("document.querySelector(arguments[0]).focus();", tid("wizard-back"));
    await pressKeys(app, ENTER);
    await waitGone(app, tid("wizard-back"));
    await focusLandsShown(app, "the wizard's Back", (now) => now.dialog === "quick-setup-wizard" && now.tag === "SELECT");
    await snap(app, "wizard-back-focus");
  },
);
