// Money through the pages: accounts in two currencies, an expense, an income and a transfer recorded in
// the transaction form, balances and the audit ledger against the back end, the filtered list and its
// export, and a CSV statement with one bad row.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { appTest } from "./lib/app.mjs";
import {
  SLOW,
  acceptAlert,
  amountOf,
  choose,
  clickCss,
  closeWizard,
  csvPreviewRows,
  eventually,
  openPage,
  snap,
  sql,
  texts,
  tid,
  waitGone,
  waitText,
  withDownloads,
} from "./lib/pages.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const STATEMENT = resolve(HERE, "fixtures/statement-one-bad-row.csv");
const round2 = (x) => Math.round(x * 100) / 100;

async function createAccount(app, { name, type, currency, opening }) {
  await clickCss(app, (await app.findAll(tid("accounts-create-first"))).length ? tid("accounts-create-first") : tid("accounts-add"));
  await app.find(tid("account-form"), SLOW);
  await app.type(tid("account-form-name"), name);
  await clickCss(app, tid(`account-form-type-${type}`));
  await app.type(tid("account-form-currency"), currency);
  await app.type(tid("account-form-opening"), opening);
  await clickCss(app, tid("account-form-save"));
  await waitGone(app, tid("account-form"));
}

// Fills the shared transaction form; `to` makes it a transfer, `category` an expense or income line.
async function recordTransaction(app, { type, account, to, category, amount, note }) {
  await clickCss(app, tid("transactions-add"));
  await app.find(tid("txn-form"), SLOW);
  await clickCss(app, tid(`txn-type-${type}`));
  await choose(app, tid("txn-account"), new RegExp(`^${account} \\(`));
  if (to) await choose(app, tid("txn-transfer-to"), new RegExp(`^${to} \\(`));
  if (category) await choose(app, tid("txn-category"), category);
  await app.type(tid("txn-amount"), amount);
  await app.type(tid("txn-note"), note);
  await clickCss(app, tid("txn-save"));
  await waitGone(app, tid("txn-form"));
}

// The rows the Transactions page shows: their ids and notes.
const listedRows = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-testid=transaction-row]")].map((row) =>
    ({ id: Number(row.dataset.transactionId), text: row.innerText }));`);

appTest(
  "accounts in two currencies, three kinds of transaction, the ledger, a filtered list and its export",
  withDownloads({ timeout: 360000 }),
  async (app) => {
    const downloads = join(app.home, "Downloads");
    await closeWizard(app);
    await openPage(app, "Accounts", tid("accounts-page"));
    await app.find(tid("accounts-empty"), SLOW);
    await createAccount(app, { name: "Everyday Bank", type: "bank", currency: "INR", opening: "10000" });
    await createAccount(app, { name: "Euro Travel", type: "cash", currency: "eur", opening: "500" });
    await eventually("two account cards", async () => (await texts(app, tid("account-name"))).length === 2);

    const created = await app.invoke("get_accounts", { includeArchived: false });
    const bank = created.find((a) => a.name === "Everyday Bank");
    const euro = created.find((a) => a.name === "Euro Travel");
    assert.deepEqual([bank.type, bank.currency, bank.opening_balance], ["bank", "INR", 10000]);
    assert.deepEqual([euro.type, euro.currency, euro.opening_balance], ["cash", "EUR", 500]);

    // ---- three transactions through the form ------------------------------------------------------
    await openPage(app, "Transactions", tid("transactions-page"));
    await recordTransaction(app, { type: "expense", account: "Everyday Bank", category: "Food", amount: "1250.50", note: "Groceries at the market" });
    await recordTransaction(app, { type: "income", account: "Everyday Bank", category: "Salary", amount: "5000", note: "December salary" });
    await recordTransaction(app, { type: "transfer", account: "Everyday Bank", to: "Euro Travel", amount: "2000", note: "Holiday money" });
    await eventually("three listed transactions", async () => (await listedRows(app)).length === 3);

    // The transfer arrives converted at the stored rate (rupees into euros through the EUR → INR rate).
    const rates = await app.invoke("get_exchange_rates");
    const eurInr = rates.find((r) => r.from_currency === "EUR" && r.to_currency === "INR").rate;
    const expected = { [bank.id]: round2(10000 - 1250.5 + 5000 - 2000), [euro.id]: round2(500 + round2(2000 / eurInr)) };
    const accounts = await app.invoke("get_accounts", { includeArchived: false });
    for (const account of accounts) assert.equal(account.current_balance, expected[account.id], account.name);

    const saved = await app.invoke("get_transactions", { filter: {} });
    assert.deepEqual(
      saved.map((t) => [t.type, t.account_name, t.category_name, t.amount, t.note, t.transfer_to_account_name]).sort(),
      [
        ["expense", "Everyday Bank", "Food", 1250.5, "Groceries at the market", null],
        ["income", "Everyday Bank", "Salary", 5000, "December salary", null],
        ["transfer", "Everyday Bank", null, 2000, "Holiday money", "Euro Travel"],
      ],
    );

    // ---- the Accounts page and the ledger agree with the back end ------------------------------------
    await openPage(app, "Accounts", tid("accounts-page"));
    for (const account of accounts) {
      const card = `${tid("account-card")}[data-account-id="${account.id}"]`;
      const shown = await waitText(app, `${card} ${tid("account-balance")}`, (t) => amountOf(t) === account.current_balance);
      assert.ok(shown.includes(account.currency === "EUR" ? "€" : "₹"), shown);
    }
    await snap(app, "accounts");

    for (const account of accounts) {
      await clickCss(app, `${tid("account-card")}[data-account-id="${account.id}"] ${tid("account-ledger")}`);
      await app.find(tid("ledger-table"), SLOW);
      const ledger = await app.invoke("get_account_ledger", { accountId: account.id });
      const rows = await eventually("the ledger rows", async () => {
        const shown = await app.execute(`return [...document.querySelectorAll("[data-testid=ledger-row]")].map((row) =>
          ({ id: Number(row.dataset.ledgerId), cells: [...row.cells].map((c) => c.innerText.trim()) }));`);
        return shown.length === ledger.length ? shown : null;
      });
      assert.deepEqual(
        rows.map((r) => [r.id, amountOf(r.cells[2]), amountOf(r.cells[3])]),
        ledger.map((e) => [e.id, e.amount, e.balance_after]),
        account.name,
      );
      // Newest first, so the top row carries the balance the card shows.
      assert.equal(ledger[0].balance_after, account.current_balance, account.name);
      await clickCss(app, tid("ledger-close"));
      await waitGone(app, tid("ledger-dialog"));
    }

    // ---- the filtered list, and an export of exactly what it shows ----------------------------------
    await openPage(app, "Transactions", tid("transactions-page"));
    await waitText(app, tid("totals-count"), "3 txns");
    await app.type(tid("filter-search"), "salary");
    const salary = saved.find((t) => t.note === "December salary");
    await eventually("only the salary row", async () => {
      const rows = await listedRows(app);
      return rows.length === 1 && rows[0].id === salary.id;
    });
    await waitText(app, tid("totals-count"), "1 txns");
    assert.equal(amountOf(await waitText(app, tid("totals-inflows"), /5,000\.00/)), 5000);
    assert.equal(amountOf(await app.execute(`return document.querySelector('${tid("totals-outflows")}').innerText;`)), -0);
    await snap(app, "transactions");

    await clickCss(app, tid("transactions-export"));
    const message = await acceptAlert(app);
    const [, path] = message.match(/^Exported to:\n(.+)$/) ?? [];
    assert.ok(path, message);
    assert.equal(dirname(path), downloads);
    assert.deepEqual(readdirSync(downloads), [path.slice(downloads.length + 1)]);
    assert.match(path, /tavrine-transactions-\d{4}-\d{2}-\d{2}\.csv$/);
    const lines = readFileSync(path, "utf8").split("\n");
    assert.equal(lines.length, 2, "the header and the one listed row");
    assert.match(lines[0], /^"ID","Date","Type","Account","Category","Amount","Currency"/);
    assert.match(lines[1], new RegExp(`^${salary.id},"[^"]+","income","Everyday Bank","Salary",5000,"INR",`));
    assert.ok(lines[1].includes('"December salary"'), lines[1]);

    // ---- the categories the form offered are the ones the Categories page lists --------------------
    await clickCss(app, tid("transactions-categories"));
    await app.find(tid("categories-page"), SLOW);
    const categories = await app.invoke("get_categories");
    for (const kind of ["expense", "income"]) {
      await clickCss(app, tid(`category-tab-${kind}`));
      const wanted = categories.filter((c) => c.kind === kind && c.parent_id == null).map((c) => c.name).sort();
      await eventually(`the ${kind} categories`, async () => JSON.stringify((await texts(app, tid("category-name"))).sort()) === JSON.stringify(wanted));
    }
    await clickCss(app, tid("category-tab-expense"));
    await snap(app, "categories");
  },
);

appTest("a CSV statement with one bad row imports the good rows and names the bad one", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  await openPage(app, "Accounts", tid("accounts-page"));
  await createAccount(app, { name: "Statement Account", type: "bank", currency: "INR", opening: "1000" });
  const [account] = await app.invoke("get_accounts", { includeArchived: false });
  await openPage(app, "CSV Import", tid("csv-import-page"));
  await app.find(tid("csv-upload-area"), SLOW);

  // The chooser's own input takes the file, as the file dialog would hand it over.
  await app.driver.sendKeys(await app.find(tid("csv-file-input")), STATEMENT);
  await app.find(tid("csv-mapping"), SLOW);
  const chosen = (what) =>
    app.execute(`return [...document.querySelectorAll(arguments[0])].map((s) => s.selectedOptions[0]?.text);`, what);
  assert.deepEqual(await chosen(["date", "amount", "type", "category", "note"].map((f) => tid(`csv-map-${f}`)).join(",")), [
    "Date", "Amount", "Type", "Category", "Note",
  ]);
  assert.deepEqual(await chosen(tid("csv-target-account")), ["Statement Account (₹1,000.00)"]);
  await waitText(app, tid("csv-valid-count"), "2 Valid Transactions Ready");
  await waitText(app, tid("csv-invalid-count"), "1 row(s) contain errors and will be clearly reported");
  await csvPreviewRows(app, 3);
  await snap(app, "csv-import");

  await clickCss(app, tid("csv-import-button"));
  await waitText(app, tid("csv-result-summary"), "2 transactions were recorded in the ledger and account balance updated.");
  await snap(app, "csv-import-result");

  const imported = await app.invoke("get_transactions", { filter: { account_id: account.id } });
  assert.deepEqual(
    imported.map((t) => [t.txn_date.slice(0, 10), t.type, t.amount, t.category_name, t.note, t.payment_type]).sort(),
    [
      ["2024-03-01", "expense", 120, "Food", "Corner shop", "other"],
      ["2024-03-05", "income", 1800, "Salary", "Freelance invoice", "other"],
    ],
  );
  const [after] = (await app.invoke("get_accounts", { includeArchived: false })).filter((a) => a.id === account.id);
  assert.equal(after.current_balance, 1000 - 120 + 1800);
  assert.equal(sql(app.dbPath, "SELECT count(*) AS n FROM transactions WHERE note = 'Amount unreadable'")[0].n, 0);

  // Rows are numbered from the first line under the header: the bad row is the second.
  assert.deepEqual(await texts(app, tid("csv-result-failure")), ["• Row 2: Invalid amount 'abc' (must be > 0)"]);

  await clickCss(app, tid("csv-view-transactions"));
  await app.find(tid("transactions-page"), SLOW);
  await waitText(app, tid("totals-count"), "2 txns");
});
