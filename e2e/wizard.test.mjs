// A new user's first session: the quick-setup wizard (its opening balances whole at each window size),
// the dashboard it leads to with the first day's net worth, the command palette, and the base currency
// and an exchange rate changed on the settings page.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { contrastFaults, figureFaults, resizeWindow } from "./lib/layout-check.mjs";
import {
  CONTROL,
  SLOW,
  amountOf,
  clickCss,
  eventually,
  findByText,
  openPage,
  pressKeys,
  snap,
  sql,
  texts,
  tid,
  waitGone,
  waitText,
} from "./lib/pages.mjs";

appTest(
  "a new user sets up currency, two accounts and a PIN, finds an account, and re-bases the dashboard",
  { timeout: 300000 },
  async (app) => {
    // ---- the wizard ----------------------------------------------------------------------------
    await app.find(tid("quick-setup-wizard"), SLOW);
    await waitText(app, tid("wizard-step"), "Step 1 of 3");
    await clickCss(app, tid("wizard-currency-USD"));
    await waitText(app, tid("wizard-preview"), "$ 1,000,000.00");
    await clickCss(app, tid("wizard-next"));

    await waitText(app, tid("wizard-step"), "Step 2 of 3");
    // The longest opening balances a user types, grouped as the program shows them or not, stay whole
    // in their fields at the smallest, the opening and a full-screen window, and every text is readable.
    await clickCss(app, tid("wizard-account-savings-toggle"));
    const faults = [];
    for (const size of [{ width: 960, height: 640 }, { width: 1920, height: 1080 }, { width: 1280, height: 840 }]) {
      await resizeWindow(app, size);
      for (const [row, typed] of [["bank", "12,34,56,789.00"], ["cash", "123,456,789.00"], ["savings", "125000.50"]]) {
        await app.type(tid(`wizard-account-${row}-balance`), typed);
      }
      await snap(app, `wizard-balances-${size.width}x${size.height}`);
      const at = `at ${size.width} × ${size.height}`;
      const found = [...(await figureFaults(app, tid("quick-setup-wizard"))).faults, ...(await contrastFaults(app, tid("quick-setup-wizard"))).faults];
      faults.push(...found.map((f) => `${at}: "${f.text}" ${f.why} (${f.where})`));
    }
    assert.deepEqual(faults, []);
    // Text that is no number is refused on the step, not saved as some other figure.
    await app.type(tid("wizard-account-bank-balance"), "1,2,3");
    await clickCss(app, tid("wizard-next"));
    await waitText(app, tid("wizard-message"), /"1,2,3" is not a number/);
    await waitText(app, tid("wizard-step"), "Step 2 of 3");
    await clickCss(app, tid("wizard-account-savings-toggle"));

    await app.type(tid("wizard-account-bank-name"), "Harbor Checking");
    await app.type(tid("wizard-account-bank-balance"), "1500");
    await app.type(tid("wizard-account-cash-balance"), "250.75");
    assert.equal(await app.execute(`return document.querySelector('${tid("wizard-message")}');`), null);
    assert.equal(await app.execute(`return document.querySelector('${tid("wizard-account-savings-toggle")}').getAttribute("aria-checked");`), "false");
    await clickCss(app, tid("wizard-next"));

    await waitText(app, tid("wizard-step"), "Step 3 of 3");
    await clickCss(app, tid("wizard-pin-switch"));
    await app.type(tid("wizard-pin"), "246810");
    await app.type(tid("wizard-pin-confirm"), "246810");
    await waitText(app, tid("wizard-summary"), "USD • 2 Account(s)");
    await clickCss(app, tid("wizard-launch"));
    await waitGone(app, tid("quick-setup-wizard"));

    // ---- what was stored ------------------------------------------------------------------------
    const accounts = await eventually("the two accounts", async () => {
      const list = await app.invoke("get_accounts", { includeArchived: false });
      return list.length === 2 ? list : null;
    });
    const byName = Object.fromEntries(accounts.map((account) => [account.name, account]));
    assert.deepEqual(
      accounts.map((a) => [a.name, a.type, a.currency, a.opening_balance, a.current_balance]).sort(),
      [
        ["Cash Wallet", "cash", "USD", 250.75, 250.75],
        ["Harbor Checking", "bank", "USD", 1500, 1500],
      ],
    );
    const settings = await app.invoke("get_app_settings");
    assert.equal(settings.base_currency, "USD");
    assert.equal(settings.has_pin, true);
    assert.deepEqual((await app.invoke("verify_pin", { pin: "246810" })).valid, true);
    assert.equal(sql(app.dbPath, "SELECT count(*) AS n FROM accounts")[0].n, 2, "the wizard made each account once");
    // The start took today's snapshot before the accounts existed; the wizard took it again with them.
    const history = await eventually("today's net worth with the new accounts", async () => {
      const rows = await app.invoke("get_net_worth_history", { limitDays: null });
      return rows.length === 1 && rows[0].net_worth === 1750.75 ? rows : null;
    });
    assert.equal(history[0].total_accounts, 1750.75);

    // ---- the dashboard --------------------------------------------------------------------------
    await app.find(tid("dashboard-page"), SLOW);
    for (const account of accounts) {
      const tile = await waitText(app, tid(`account-tile-${account.id}`), (text) => text.includes(account.name));
      const shown = tile.match(/Current Balance\s+(\S+)/)?.[1] ?? "";
      assert.ok(shown.startsWith("$"), tile);
      assert.equal(amountOf(shown), account.current_balance, tile);
    }
    await waitText(app, "[data-testid=net-worth-card] span", /^Total Net Worth \(USD\)$/i);
    assert.equal(amountOf(await waitText(app, tid("cashflow-current-liquid"), /1,750\.75/)), 1750.75);
    await findByText(app, "aside span", "USD Mode");
    await app.execute(`document.querySelector('${tid("active-accounts")}').scrollIntoView({ block: "center" });`);
    await snap(app, "dashboard");

    // ---- the command palette finds an account and opens its page ---------------------------------
    await pressKeys(app, CONTROL, "k");
    await app.find(tid("command-palette"), SLOW);
    await eventually("the palette's field to take focus", () =>
      app.execute(`return document.activeElement === document.querySelector('${tid("command-palette-input")}');`),
    );
    await app.type(tid("command-palette-input"), "harbor", { clear: false });
    const harbor = byName["Harbor Checking"];
    await eventually("the palette to list only the account", async () => {
      const items = await app.execute(
        `return [...document.querySelectorAll("[data-testid^=palette-item-]")].map((el) => el.dataset.testid);`,
      );
      return JSON.stringify(items) === JSON.stringify([`palette-item-acc-${harbor.id}`]);
    });
    await waitText(app, tid(`palette-item-acc-${harbor.id}`), /Harbor Checking\s+BANK • Balance: \$1,500\.00/);
    await pressKeys(app, "\uE007"); // Enter
    await waitGone(app, tid("command-palette"));
    await app.find(tid("accounts-page"), SLOW);
    assert.deepEqual(await texts(app, "aside nav button[aria-current=page]"), ["Accounts"]);
    assert.deepEqual((await texts(app, tid("account-name"))).sort(), ["Cash Wallet", "Harbor Checking"]);

    // ---- settings: a new base currency and a rate into it ---------------------------------------
    await openPage(app, "Settings", tid("settings-page"));
    await waitText(app, tid("settings-base-currency-code"), "USD");
    await clickCss(app, tid("settings-change-base-currency"));
    await app.find(tid("base-currency-dialog"), SLOW);
    await clickCss(app, tid("base-currency-option-EUR"));
    assert.equal(await app.execute(`return document.querySelector('${tid("base-currency-input")}').value;`), "EUR");
    await clickCss(app, tid("base-currency-dialog-submit"));
    await waitGone(app, tid("base-currency-dialog"));
    await waitText(app, tid("settings-base-currency-code"), "EUR");

    await clickCss(app, tid("settings-add-rate"));
    await app.find(tid("exchange-rate-dialog"), SLOW);
    assert.equal(await app.execute(`return document.querySelector('${tid("rate-from")}').value;`), "USD");
    assert.equal(await app.execute(`return document.querySelector('${tid("rate-to")}').value;`), "EUR");
    await app.type(tid("rate-value"), "0.5");
    await clickCss(app, tid("exchange-rate-dialog-submit"));
    await waitGone(app, tid("exchange-rate-dialog"));
    await waitText(app, tid("rate-row-USD-EUR"), /1 USD = 0\.5000 EUR/);
    await app.execute(`document.querySelector('${tid("rate-row-USD-EUR")}').scrollIntoView({ block: "center" });`);
    await snap(app, "settings");

    assert.equal((await app.invoke("get_app_settings")).base_currency, "EUR");
    assert.deepEqual(sql(app.dbPath, "SELECT rate FROM exchange_rates WHERE from_currency = 'USD' AND to_currency = 'EUR'"), [
      { rate: 0.5 },
    ]);

    // ---- the dashboard in the new base currency ------------------------------------------------------
    await openPage(app, "Dashboard", tid("dashboard-page"));
    await waitText(app, "[data-testid=net-worth-card] span", /^Total Net Worth \(EUR\)$/i);
    const liquid = await waitText(app, tid("cashflow-current-liquid"), /€/);
    assert.equal(amountOf(liquid.split("\n").find((line) => line.includes("€"))), 875.38);
    await findByText(app, "aside span", "EUR Mode");
    // The accounts themselves stay in their own currency.
    await waitText(app, tid(`account-tile-${harbor.id}`), /Current Balance\s+\$1,500\.00/);
  },
);
