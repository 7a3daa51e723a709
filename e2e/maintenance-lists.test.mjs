// Upkeep and household lists through the pages: a backup made from the settings page, restored after a
// new transaction without a restart, the full reset back to a first start, a shopping item turned into an
// expense, and a warranty close to its end.
import assert from "node:assert/strict";
import { basename } from "node:path";
import { appTest } from "./lib/app.mjs";
import {
  SLOW,
  acceptAlert,
  amountOf,
  clickCss,
  closeWizard,
  eventually,
  openPage,
  snap,
  sql,
  texts,
  tid,
  waitGone,
  waitText,
} from "./lib/pages.mjs";

async function createAccount(app, { name, opening }) {
  await openPage(app, "Accounts", tid("accounts-page"));
  await clickCss(app, (await app.findAll(tid("accounts-create-first"))).length ? tid("accounts-create-first") : tid("accounts-add"));
  await app.find(tid("account-form"), SLOW);
  await app.type(tid("account-form-name"), name);
  await clickCss(app, tid("account-form-type-bank"));
  await app.type(tid("account-form-opening"), opening);
  await clickCss(app, tid("account-form-save"));
  await waitGone(app, tid("account-form"));
}

// React keeps its own copy of an input's value: set it through the element's setter and announce it.
function setInputValue(app, css, value) {
  return app.execute(
    `const el = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     el.dispatchEvent(new Event("change", { bubbles: true }));`,
    css,
    value,
  );
}

const backupRows = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-testid=backup-row]")].map((row) => row.dataset.filePath);`);

async function accountBalanceShown(app, expected) {
  await openPage(app, "Accounts", tid("accounts-page"));
  return waitText(app, tid("account-balance"), (t) => amountOf(t) === expected);
}

appTest(
  "a backup made now is listed, restoring it brings the old data back, and the reset starts afresh",
  { timeout: 300000 },
  async (app) => {
    await closeWizard(app);
    await createAccount(app, { name: "Everyday Bank", opening: "10000" });

    // ---- Backup Now ------------------------------------------------------------------------------------
    await openPage(app, "Settings", tid("settings-page"));
    const before = await backupRows(app);
    await clickCss(app, tid("backup-now"));
    const status = await waitText(app, tid("backup-status"), /^Backup created successfully: /);
    const backupPath = status.replace("Backup created successfully: ", "");
    assert.match(basename(backupPath), /^tavrine_\d{8}_\d{6}\.db$/);
    await eventually("the new backup in the table", async () => (await backupRows(app)).includes(backupPath));
    const listed = await app.invoke("get_backups_list");
    assert.ok(listed.some((b) => b.file_path === backupPath && b.size_bytes > 0), JSON.stringify(listed));
    assert.ok(listed.length >= before.length, "no backup went missing");

    // ---- a transaction after the backup ---------------------------------------------------------------
    await openPage(app, "Transactions", tid("transactions-page"));
    await clickCss(app, tid("transactions-add"));
    await app.find(tid("txn-form"), SLOW);
    await app.type(tid("txn-amount"), "1250.50");
    await app.type(tid("txn-note"), "After the backup");
    await clickCss(app, tid("txn-save"));
    await waitGone(app, tid("txn-form"));
    await eventually("the new transaction row", async () => (await texts(app, tid("transaction-row"))).length === 1);
    await accountBalanceShown(app, 8749.5);

    // ---- restore, without a restart -------------------------------------------------------------------
    await openPage(app, "Settings", tid("settings-page"));
    await clickCss(app, `${tid("backup-row")}[data-file-path="${backupPath}"] ${tid("backup-restore")}`);
    await waitText(app, tid("restore-confirm-path"), backupPath);
    await clickCss(app, tid("restore-confirm"));
    const restored = await acceptAlert(app, 60000);
    assert.equal(
      restored,
      "Database restored successfully from backup!\n\nA safety copy of your previous data was saved in the backups list (tavrine_pre_restore_…).",
    );
    await waitGone(app, tid("restore-confirm-dialog"));
    const top = await eventually("the safety copy at the top", async () => {
      const rows = await backupRows(app);
      return rows.length > 0 && basename(rows[0]).startsWith("tavrine_pre_restore_") ? rows[0] : null;
    });
    assert.match(basename(top), /^tavrine_pre_restore_\d{8}_\d{6}\.db$/);
    await app.execute(`document.querySelector('${tid("settings-backups")}').scrollIntoView({ block: "start" });`);
    await snap(app, "settings-backups");

    await openPage(app, "Transactions", tid("transactions-page"));
    await app.find(tid("transactions-empty"), SLOW);
    await accountBalanceShown(app, 10000);
    assert.deepEqual(await app.invoke("get_transactions", { filter: {} }), []);
    assert.deepEqual(sql(app.dbPath, "SELECT name, current_balance FROM accounts"), [{ name: "Everyday Bank", current_balance: 10000 }]);

    // ---- full reset -----------------------------------------------------------------------------------
    await openPage(app, "Settings", tid("settings-page"));
    await clickCss(app, tid("danger-reset"));
    await app.type(tid("reset-confirm-input"), "reset all data");
    assert.equal(await app.execute(`return document.querySelector('${tid("reset-confirm")}').disabled;`), true);
    await app.type(tid("reset-confirm-input"), "RESET ALL DATA");
    await clickCss(app, tid("reset-confirm"));
    // A wiped file has no accounts, so the first-start wizard is offered again.
    await app.find(tid("quick-setup-wizard"), 60000);
    assert.deepEqual(await app.invoke("get_accounts", { includeArchived: true }), []);
    const settings = await app.invoke("get_app_settings");
    assert.deepEqual([settings.base_currency, settings.theme, settings.has_pin], ["INR", "dark", false]);
    assert.deepEqual(sql(app.dbPath, "SELECT COUNT(*) AS n FROM transactions"), [{ n: 0 }]);
  },
);

appTest("a shopping item becomes an expense, and a warranty near its end is flagged", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  await createAccount(app, { name: "Wallet", opening: "2000" });

  // ---- shopping list -----------------------------------------------------------------------------------
  await openPage(app, "Shopping List", tid("shopping-page"));
  await app.find(tid("shopping-empty"), SLOW);
  await app.type(tid("shopping-add-name"), "  Coffee beans ");
  await app.type(tid("shopping-add-note"), "1kg");
  await clickCss(app, tid("shopping-add"));
  await waitText(app, tid("shopping-count"), "1 to buy");
  await clickCss(app, `${tid("shopping-group-unbought")} ${tid("shopping-convert")}`);
  await app.find(tid("txn-form"), SLOW);
  assert.equal(await app.execute(`return document.querySelector('${tid("txn-note")}').value;`), "Coffee beans - 1kg");
  await app.type(tid("txn-amount"), "450");
  await clickCss(app, tid("txn-save"));
  await waitGone(app, tid("txn-form"));
  await waitText(app, `${tid("shopping-group-bought")} ${tid("shopping-name")}`, "Coffee beans");
  await waitText(app, tid("shopping-count"), "0 to buy");
  await snap(app, "shopping-list");

  const [bought] = await app.invoke("get_shopping_items");
  assert.deepEqual([bought.name, bought.note, bought.is_checked], ["Coffee beans", "1kg", 1]);
  const [expense] = await app.invoke("get_transactions", { filter: {} });
  assert.deepEqual([expense.type, expense.amount, expense.note, expense.account_name], ["expense", 450, "Coffee beans - 1kg", "Wallet"]);

  // ---- warranties ----------------------------------------------------------------------------------------
  await openPage(app, "Warranties", tid("warranties-page"));
  await clickCss(app, tid("warranty-add-first"));
  await app.find(tid("warranty-form"), SLOW);
  await app.type(tid("warranty-form-name"), "Headphones");
  const expiry = await app.execute(`const d = new Date(); d.setDate(d.getDate() + 10);
    return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, "0"), String(d.getDate()).padStart(2, "0")].join("-");`);
  await setInputValue(app, tid("warranty-form-expires"), expiry);
  await clickCss(app, tid("warranty-form-save"));
  await waitGone(app, tid("warranty-form"));
  await waitText(app, tid("warranty-badge"), "Expiring Soon (10d left)");
  await waitText(app, tid("warranty-warning"), /^1 item\(s\) have warranties expiring within the next 30 days/);
  await snap(app, "warranties");

  const [stored] = await app.invoke("get_warranties");
  assert.deepEqual(
    [stored.item_name, stored.expires_on, stored.days_remaining, stored.is_expiring_soon, stored.transaction_id],
    ["Headphones", expiry, 10, true, null],
  );
});
