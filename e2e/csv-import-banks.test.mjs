// Bank statements as two banks write them, loaded through the CSV import page's file chooser: a US one
// (month-first dates, dollar signs, grouped thousands, CRLF) and a European one (day-first dates with
// dots, decimal commas, Windows-1252 text, CR line ends). Every imported row must carry the file's own
// date and amount, and the row the page cannot read must be named, not guessed.
import assert from "node:assert/strict";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { appTest } from "./lib/app.mjs";
import { SLOW, choose, clickCss, closeWizard, csvPreviewRows, openPage, sidebarLabels, snap, sql, texts, tid, waitText } from "./lib/pages.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));

// What each file says, row by row: [date, type, amount, note].
const STATEMENTS = [
  {
    file: "fixtures/bank-us-mdy.csv",
    account: { name: "US Checking", type: "bank", currency: "USD", opening_balance: 0 },
    rows: [
      ["2024-01-02", "expense", 4.5, "COFFEE SHOP #12"],
      ["2024-01-15", "income", 2150, "PAYROLL DEPOSIT"],
      ["2024-01-31", "expense", 1200, "ELECTRIC CO"],
    ],
    refused: ["• Row 4: Invalid date 'Pending'"],
  },
  {
    file: "fixtures/bank-eu-dmy.csv",
    account: { name: "Euro Giro", type: "bank", currency: "EUR", opening_balance: 0 },
    rows: [
      ["2024-01-03", "expense", 12.5, "Café Müller"],
      ["2024-01-05", "expense", 1500, "Überweisung"],
      ["2024-01-15", "income", 2647.74, "Gehalt Januar"],
      ["2024-01-31", "expense", 850, "Miete 850 €"],
    ],
    refused: [],
  },
];

appTest("statements of a US and a European bank import with the files' own dates and amounts", { timeout: 300000 }, async (app) => {
  await closeWizard(app);
  for (const { account } of STATEMENTS) await app.invoke("create_account", { payload: account });
  // The store reads the accounts at start-up.
  await app.restart();
  await sidebarLabels(app);
  const accounts = await app.invoke("get_accounts", { includeArchived: false });

  for (const statement of STATEMENTS) {
    const account = accounts.find((a) => a.name === statement.account.name);
    await openPage(app, "CSV Import", tid("csv-import-page"));
    await app.find(tid("csv-upload-area"), SLOW);
    await app.driver.sendKeys(await app.find(tid("csv-file-input")), resolve(HERE, statement.file));
    await app.find(tid("csv-mapping"), SLOW);
    await choose(app, tid("csv-target-account"), new RegExp(`^${account.name} \\(`));
    await waitText(app, tid("csv-valid-count"), `${statement.rows.length} Valid Transactions Ready`);
    // The preview numbers the data rows from 1 and already shows the dates as they will be stored.
    const preview = await csvPreviewRows(app, statement.rows.length + statement.refused.length);
    assert.deepEqual(
      preview.filter(([, status]) => status === "Valid").map(([, , date]) => date),
      statement.rows.map(([date]) => date),
      statement.file,
    );
    assert.deepEqual(preview.map(([number]) => number), preview.map((_, i) => String(i + 1)));
    await snap(app, `csv-${account.currency.toLowerCase()}-preview`);

    await clickCss(app, tid("csv-import-button"));
    await waitText(app, tid("csv-result-summary"), `${statement.rows.length} transactions were recorded in the ledger and account balance updated.`);
    assert.deepEqual(await texts(app, tid("csv-result-failure")), statement.refused, statement.file);

    const imported = await app.invoke("get_transactions", { filter: { account_id: account.id } });
    assert.deepEqual(
      imported.map((t) => [t.txn_date, t.type, t.amount, t.note]).sort(),
      [...statement.rows].sort(),
      statement.file,
    );
    const stored = sql(app.dbPath, `SELECT count(*) AS n FROM transactions WHERE account_id = ${account.id} AND txn_date NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'`);
    assert.equal(stored[0].n, 0, "every stored date is YYYY-MM-DD");
    const balance = statement.rows.reduce((sum, [, type, amount]) => sum + (type === "income" ? amount : -amount), 0);
    const [after] = (await app.invoke("get_accounts", { includeArchived: false })).filter((a) => a.id === account.id);
    assert.equal(after.current_balance, Math.round(balance * 100) / 100, statement.file);

    await clickCss(app, tid("csv-import-another"));
  }
});
