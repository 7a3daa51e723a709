// The PIN: stored as a hash that outlives a restart, set and used through the lock screen's keypad, and
// the lock-out after five wrong entries.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import {
  NAV_LABELS,
  SLOW,
  clickCss,
  clickElement,
  clickText,
  closeWizard,
  eventually,
  findByText,
  openPage,
  sidebarLabels,
  snap,
  sql,
  texts,
  waitText,
} from "./lib/pages.mjs";

const PIN = "123456";
const ALERT = "[role=alert]";

// The lock screen is up when its dot row is; the main layout is up when the sidebar is.
const lockScreen = (app) => app.find("[data-testid=pin-dots]", SLOW);
const mainLayout = (app) => eventually("the main layout", async () => (await texts(app, "aside nav button")).length === 16);

async function enterOnKeypad(app, digits) {
  for (const digit of digits) {
    // The keys are disabled while a check runs; a press then would be lost.
    const key = await eventually(`keypad key ${digit}`, () =>
      app.execute(
        `return [...document.querySelectorAll("button")].find((b) => b.innerText.trim() === arguments[0] && !b.disabled) ?? null;`,
        digit,
      ),
    );
    await clickElement(app, Object.values(key)[0]);
  }
}

const filledDots = (app) => app.execute("return document.querySelectorAll('[data-testid=pin-dots] [data-filled=true]').length;");

appTest("a PIN set through the bridge survives a restart and is kept only as a bcrypt hash", {}, async (app) => {
  assert.equal(await app.invoke("set_initial_pin", { pin: PIN }), null);
  await assert.rejects(app.invoke("set_initial_pin", { pin: "654321" }), {
    message: "A PIN is already configured. Use PIN verification or reset.",
  });

  await app.restart();
  assert.equal((await app.invoke("get_app_settings")).has_pin, true);
  const [{ pin_hash: hash }] = sql(app.dbPath, "SELECT pin_hash FROM app_settings WHERE id = 1");
  assert.match(hash, /^\$2b\$12\$/);
  assert.ok(!hash.includes(PIN));

  assert.deepEqual(await app.invoke("verify_pin", { pin: "000000" }), { valid: false, lockout_seconds: 0, remaining_attempts: 4 });
  assert.deepEqual(await app.invoke("verify_pin", { pin: PIN }), { valid: true, lockout_seconds: 0, remaining_attempts: 5 });
  // A good PIN clears the count of wrong ones.
  assert.deepEqual(sql(app.dbPath, "SELECT failed_pin_attempts AS n FROM app_settings"), [{ n: 0 }]);
});

appTest(
  "a first start shows the main layout; a PIN made on the lock screen's keypad unlocks after a restart",
  { timeout: 240000 },
  async (app) => {
    await closeWizard(app);
    assert.deepEqual(await sidebarLabels(app), NAV_LABELS);
    assert.deepEqual(await texts(app, "aside nav button[aria-current=page]"), ["Dashboard"]);
    await app.find("[data-testid=dashboard-page]", SLOW);

    // Without a PIN, locking the window asks for a new one, twice.
    await openPage(app, "Settings", "[data-testid=settings-page]");
    await clickCss(app, "[data-testid=settings-lock-now]");
    await lockScreen(app);
    await findByText(app, "p", "Set your 6-digit Master PIN");
    await enterOnKeypad(app, PIN);
    await findByText(app, "p", "Confirm your 6-digit Master PIN");
    assert.equal(await filledDots(app), 0);
    await enterOnKeypad(app, PIN);
    await mainLayout(app);
    assert.equal((await app.invoke("get_app_settings")).has_pin, true);
    assert.match(sql(app.dbPath, "SELECT pin_hash FROM app_settings")[0].pin_hash, /^\$2b\$12\$/);

    await app.restart();
    await lockScreen(app);
    await findByText(app, "p", "Enter your 6-digit PIN to unlock");
    assert.deepEqual(await texts(app, "aside nav button"), [], "nothing behind the lock screen is shown");
    await enterOnKeypad(app, "12345");
    assert.equal(await filledDots(app), 5);
    await clickText(app, "button", "CLEAR");
    await eventually("the dots to empty", async () => (await filledDots(app)) === 0);
    await enterOnKeypad(app, PIN);
    await mainLayout(app);
    await app.find("[data-testid=dashboard-page]", SLOW);
  },
);

appTest("five wrong PINs on the keypad lock the screen with a countdown", { timeout: 240000 }, async (app) => {
  await app.invoke("set_initial_pin", { pin: PIN });
  await app.restart();
  await lockScreen(app);

  for (let attempt = 1; attempt <= 4; attempt += 1) {
    await enterOnKeypad(app, "999999");
    const left = 5 - attempt;
    await waitText(app, ALERT, `Incorrect PIN. ${left} attempt${left === 1 ? "" : "s"} remaining.`);
  }
  await enterOnKeypad(app, "999999");
  const first = await waitText(app, ALERT, /^Lockout active\. Try again in \d+s$/);
  const seconds = Number(first.match(/(\d+)s$/)[1]);
  assert.ok(seconds > 0 && seconds <= 30, first);
  await snap(app, "pin-lockout");

  // The keys are off while the lock runs, and the countdown runs down.
  const keys = await app.execute(
    `return [...document.querySelectorAll("button")].filter((b) => /^[0-9]$/.test(b.innerText.trim())).map((b) => b.disabled);`,
  );
  assert.deepEqual(keys, Array(10).fill(true));
  assert.equal(await filledDots(app), 0);
  await waitText(app, ALERT, (text) => {
    const now = Number(text.match(/(\d+)s$/)?.[1]);
    return now < seconds;
  });

  // The back end keeps the lock, so a restart does not lift it, and it refuses even the right PIN.
  const [row] = sql(app.dbPath, "SELECT failed_pin_attempts AS n, pin_locked_until AS until FROM app_settings");
  assert.equal(row.n, 5);
  assert.ok(row.until > Date.now() / 1000, JSON.stringify(row));
  const refused = await app.invoke("verify_pin", { pin: PIN });
  assert.equal(refused.valid, false);
  assert.ok(refused.lockout_seconds > 0);
});
