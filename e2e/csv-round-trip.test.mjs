// The program's own CSV export, read back through the CSV import page: income, expenses and a transfer
// exported from one account and imported into an empty one keep their dates, types, amounts,
// categories, notes and payment types; the transfer, which an import into one account cannot record, is
// named before and after the import. Then files that once froze the page: each is previewed or refused,
// and the page keeps drawing meanwhile.
import assert from "node:assert/strict";
import { closeSync, openSync, readFileSync, readdirSync, writeFileSync, ftruncateSync } from "node:fs";
import { join } from "node:path";
import { sharedApp } from "./lib/app.mjs";
import { SLOW, acceptAlert, choose, clickCss, closeWizard, eventually, openPage, snap, sql, texts, tid, waitText, withDownloads } from "./lib/pages.mjs";

const appTest = sharedApp(withDownloads());
const CSV_TOO_SHORT = "CSV must contain a header line and at least one data row.";

const FIELDS = ["date", "amount", "type", "category", "note", "payment"];
const selectedColumns = (app) =>
  app.execute(
    "return arguments[0].map((field) => document.querySelector(`[data-testid=csv-map-${field}]`).selectedOptions[0]?.text);",
    FIELDS,
  );

appTest("the program's own export imports back into an empty account with its types and amounts", { timeout: 180000 }, async (app) => {
  const downloads = join(app.home, "Downloads");
  await closeWizard(app);
  for (const name of ["Household", "Savings", "Restored"]) {
    await app.invoke("create_account", { payload: { name, type: "bank", currency: "INR", opening_balance: 0 } });
  }
  const accounts = await app.invoke("get_accounts", { includeArchived: false });
  const id = (name) => accounts.find((a) => a.name === name).id;
  const categories = await app.invoke("get_categories");
  const category = (name) => categories.find((c) => c.name === name).id;
  const record = (payload) =>
    app.invoke("create_transaction", {
      payload: { account_id: id("Household"), is_confirmed: true, tags: [], payment_type: "cash", ...payload },
    });
  await record({ type: "income", category_id: category("Salary"), amount: 52000, txn_date: "2024-06-01", note: "June salary", payment_type: "bank" });
  await record({ type: "income", category_id: category("Salary"), amount: 1500.75, txn_date: "2024-06-09", note: "=Bonus, \"Q2\"" });
  await record({ type: "expense", category_id: category("Food"), amount: 1250.5, txn_date: "2024-06-03", note: "- market, cash back" });
  await record({ type: "expense", category_id: category("Transport"), amount: 300, txn_date: "2024-06-05", note: "Fuel", payment_type: "upi" });
  await record({ type: "transfer", transfer_to_account_id: id("Savings"), amount: 10000, txn_date: "2024-06-07", note: "To savings" });
  // The store reads the accounts at start-up.
  await app.restart();

  // ---- the Transactions page exports the account's rows ----------------------------------------------
  await openPage(app, "Transactions", tid("transactions-page"));
  await eventually("five listed transactions", async () => (await texts(app, tid("transaction-row"))).length === 5);
  await clickCss(app, tid("transactions-export"));
  const [, path] = (await acceptAlert(app)).match(/^Exported to:\n(.+)$/) ?? [];
  assert.ok(path?.startsWith(`${downloads}/`), path);
  assert.deepEqual(readdirSync(downloads), [path.slice(downloads.length + 1)]);
  assert.match(readFileSync(path, "utf8"), /^"ID","Date","Type","Account","Category","Amount","Currency","Base Amount","Base Currency","Payment Type","Note","Status"\n/);

  // ---- the CSV import page reads it back -------------------------------------------------------------
  await openPage(app, "CSV Import", tid("csv-import-page"));
  await app.find(tid("csv-upload-area"), SLOW);
  await app.driver.sendKeys(await app.find(tid("csv-file-input")), path);
  await app.find(tid("csv-mapping"), SLOW);
  await choose(app, tid("csv-target-account"), /^Restored \(/);
  assert.deepEqual(await selectedColumns(app), ["Date", "Amount", "Type", "Category", "Note", "Payment Type"]);
  await waitText(app, tid("csv-valid-count"), "4 Valid Transactions Ready");
  await waitText(app, tid("csv-invalid-count"), "1 row(s) contain errors and will be clearly reported");
  await waitText(app, tid("csv-not-kept"), "This import cannot keep 1 transfer (left out).");
  await snap(app, "csv-round-trip-preview");

  await clickCss(app, tid("csv-import-button"));
  await waitText(app, tid("csv-result-summary"), "4 transactions were recorded in the ledger and account balance updated.");
  const [failure] = await texts(app, tid("csv-result-failure"));
  assert.match(failure, /^• Row \d: Transfer left out /);

  const fields = (t) => [t.txn_date, t.type, t.amount, t.category_name, t.note, t.payment_type];
  const original = await app.invoke("get_transactions", { filter: { account_id: id("Household") } });
  const imported = await app.invoke("get_transactions", { filter: { account_id: id("Restored") } });
  assert.deepEqual(
    imported.map(fields).sort(),
    original.filter((t) => t.type !== "transfer").map(fields).sort(),
  );
  const [restored] = (await app.invoke("get_accounts", { includeArchived: false })).filter((a) => a.name === "Restored");
  assert.equal(restored.current_balance, 52000 + 1500.75 - 1250.5 - 300);
});

// Each file is answered in well under a second on a quiet machine (the figures are printed). The bound
// holds on a loaded two-core machine too, and still fails a page that stops drawing for seconds, as it
// did with a file's megabytes of text in the paste box.
const FROZEN_MS = 5000;

// Writes a file into the test's home folder and returns its path.
function homeFile(app, name, contents) {
  const path = join(app.home, name);
  writeFileSync(path, contents);
  return path;
}

// Loads `path` through the file chooser and waits until `css` shows `expected`. Meanwhile the page
// records how long the answer took from the file's choice and the longest time it drew no frame.
async function loadAndMeasure(app, path, css, expected, timeoutMs = SLOW) {
  await openPage(app, "CSV Import", tid("csv-import-page"));
  if (await app.execute("return document.querySelector(arguments[0]) !== null;", tid("csv-reset"))) await clickCss(app, tid("csv-reset"));
  await app.find(tid("csv-upload-area"), SLOW);
  await app.execute(
    `const [inputCss, css] = arguments;
     const input = document.querySelector(inputCss);
     const probe = (window.__csvProbe = { chosen: 0, answered: 0, longestGap: 0, drawing: true });
     input.addEventListener("change", () => (probe.chosen = performance.now()), { once: true, capture: true });
     const observer = new MutationObserver(() => {
       if (probe.chosen && !probe.answered && document.querySelector(css)) {
         probe.answered = performance.now();
         observer.disconnect();
       }
     });
     observer.observe(document.body, { childList: true, subtree: true, characterData: true });
     let last = performance.now();
     const frame = (now) => {
       if (probe.chosen) probe.longestGap = Math.max(probe.longestGap, now - last);
       last = now;
       if (probe.drawing) requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);`,
    tid("csv-file-input"),
    css,
  );
  await app.driver.sendKeys(await app.find(tid("csv-file-input")), path);
  await waitText(app, css, expected, timeoutMs);
  // One frame after the answer, so that the gap while it was drawn is counted too.
  const probe = await app.executeAsync(`
    const done = arguments[0];
    const probe = window.__csvProbe;
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.drawing = false; done(probe); }));`);
  return { answerMs: probe.answered - probe.chosen, longestGapMs: probe.longestGap };
}

appTest("files that once froze the page are previewed or refused at once", { timeout: 120000 }, async (app) => {
  const utf16 = "\uFEFFDate,Amount,Type,Note\r\n2024-06-01,250.00,expense,Café\r\n2024-06-02,1500.00,income,Salary\r\n";
  const wide = `${Array.from({ length: 1_000_000 }, (_, i) => `c${i}`).join(",")}\n1`;
  const huge = join(app.home, "huge.csv");
  // 500 MB that take no room: the page must refuse the file by its size without reading it.
  const fd = openSync(huge, "w");
  ftruncateSync(fd, 500_000_000);
  closeSync(fd);

  const cell = 'x"'.repeat(2_500_000);
  const cases = [
    ["a 5 MB cell of quote pairs", homeFile(app, "quotes.csv", `Date,Amount,Note\n2024-06-01,5,${cell}`),
      tid("csv-valid-count"), "1 Valid Transactions Ready"],
    // The amount column chosen for the file before is kept: it is this file's second column too.
    ["the 5 MB cell as a header", homeFile(app, "quoted-header.csv", `Date,${cell}\n2024-06-01,5`),
      tid("csv-valid-count"), "1 Valid Transactions Ready"],
    ["the 5 MB cell alone", homeFile(app, "quotes-alone.csv", cell), tid("csv-parse-error"), CSV_TOO_SHORT],
    ["a header of a million columns", homeFile(app, "wide.csv", wide),
      tid("csv-parse-error"), "The header line has more than 1,000 columns: files with more cannot be imported."],
    ["a file of 500 MB", huge, tid("csv-parse-error"), "The file is 500.0 MB: files over 50 MB cannot be imported."],
    ["a UTF-16 file", homeFile(app, "utf16.csv", Buffer.from(utf16, "utf16le")), tid("csv-valid-count"), "2 Valid Transactions Ready"],
    ["a UTF-16 file without a byte-order mark", homeFile(app, "utf16-bare.csv", Buffer.from(utf16.slice(1), "utf16le")),
      tid("csv-valid-count"), "2 Valid Transactions Ready"],
  ];
  const measured = [];
  for (const [name, path, css, expected] of cases) {
    const { answerMs, longestGapMs } = await loadAndMeasure(app, path, css, expected);
    measured.push(`${name}: answered in ${Math.round(answerMs)} ms, longest time without a frame ${Math.round(longestGapMs)} ms`);
    assert.ok(answerMs < FROZEN_MS && longestGapMs < FROZEN_MS, measured.at(-1));
  }
  console.log(measured.join("\n"));
  await snap(app, "csv-utf16-preview");
});

// A file whose rows go in several parts (a part is at most 1 MiB of JSON records). TAVRINE_CSV_ROWS makes
// it larger: from some 300,000 rows its records are more than one call's 32 MB, and 1,000,000 rows is a
// file of about 34 MB.
const LARGE_ROWS = Number(process.env.TAVRINE_CSV_ROWS ?? 40000);

appTest("a file sent in several parts imports whole, and the page keeps drawing while it is read", { timeout: 900000 }, async (app) => {
  await app.invoke("create_account", { payload: { name: "Bulk", type: "bank", currency: "INR", opening_balance: 0 } });
  // The store reads the accounts at start-up.
  await app.restart();
  const account = (await app.invoke("get_accounts", { includeArchived: false })).find((a) => a.name === "Bulk");
  const lines = ["Date,Amount,Type,Note"];
  for (let i = 0; i < LARGE_ROWS; i++) lines.push(`2024-${String((i % 12) + 1).padStart(2, "0")}-${String((i % 28) + 1).padStart(2, "0")},1.25,expense,r${i}`);
  const path = homeFile(app, "large.csv", lines.join("\n") + "\n");
  const read = await loadAndMeasure(app, path, tid("csv-valid-count"), `${LARGE_ROWS} Valid Transactions Ready`, 600000);
  await choose(app, tid("csv-target-account"), /^Bulk \(/);
  await waitText(app, tid("csv-valid-count"), `${LARGE_ROWS} Valid Transactions Ready`);

  const started = await app.execute(
    `const probe = (window.__csvImport = { start: performance.now(), end: 0, longestGap: 0 });
     let last = performance.now();
     const frame = (now) => {
       probe.longestGap = Math.max(probe.longestGap, now - last);
       last = now;
       if (!probe.end) requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);
     new MutationObserver((_, observer) => {
       if (document.querySelector('[data-testid="csv-result-summary"]')) { probe.end = performance.now(); observer.disconnect(); }
     }).observe(document.body, { childList: true, subtree: true });
     return true;`,
  );
  assert.ok(started);
  await clickCss(app, tid("csv-import-button"));
  await waitText(app, tid("csv-result-summary"), `${LARGE_ROWS} transactions were recorded in the ledger and account balance updated.`, 800000);
  const imported = await app.execute("return window.__csvImport;");
  console.log(
    `${LARGE_ROWS} rows (${(lines.join("\n").length / 1e6).toFixed(1)} MB): read and checked in ${Math.round(read.answerMs)} ms, ` +
      `longest time without a frame while read ${Math.round(read.longestGapMs)} ms; imported in ${Math.round(imported.end - imported.start)} ms, ` +
      `longest time without a frame meanwhile ${Math.round(imported.longestGap)} ms`,
  );
  assert.ok(read.longestGapMs < FROZEN_MS, `longest time without a frame while read: ${read.longestGapMs} ms`);
  const [stored] = sql(app.dbPath, `SELECT COUNT(*) AS n, MIN(note) AS first, ROUND(SUM(amount), 2) AS total FROM transactions WHERE account_id = ${account.id}`);
  assert.deepEqual(stored, { n: LARGE_ROWS, first: "r0", total: 1.25 * LARGE_ROWS });
  const [after] = (await app.invoke("get_accounts", { includeArchived: false })).filter((a) => a.id === account.id);
  assert.equal(after.current_balance, -1.25 * LARGE_ROWS);
});
