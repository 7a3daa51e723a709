// Every account's ledger of a large personal file opens in the real window: ten years, 100,000
// transactions over 20 accounts from the benchmark generator (bench/README.md). The four busiest accounts
// hold some 19,000 ledger rows each, an answer of megabytes that reaches the page as a table; the others
// some 1,800 rows, answered the ordinary way.
//
// The book is generated once for the file, beside the program's folders; TAVRINE_GENERATOR names the
// generator (default build/bench/tavrine_generate_book).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { REPO, appTest } from "./lib/app.mjs";
import { ERROR_PAGE_TEXT, clickCss, errorPageShown, eventually, openPage, sql, texts, tid, waitGone } from "./lib/pages.mjs";

const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));
const TRANSACTIONS = 100000;

// appTest options whose root holds the generated book where the program looks for its database. Made
// when the test runs, so that a test left out of a run generates nothing.
function withGeneratedBook(options) {
  let root = null;
  return {
    ...options,
    get root() {
      if (root === null) {
        if (!existsSync(GENERATOR)) throw new Error(`${GENERATOR} is missing: build the bench targets first`);
        root = mkdtempSync(join(tmpdir(), "tavrine-e2e-"));
        const dataDir = join(root, "data", "com.tavrine.desktop");
        mkdirSync(dataDir, { recursive: true });
        const started = performance.now();
        execFileSync(GENERATOR, [join(dataDir, "tavrine.db"), String(TRANSACTIONS)], { stdio: ["ignore", "ignore", "inherit"] });
        console.log(`book of ${TRANSACTIONS} transactions generated in ${Math.round(performance.now() - started)} ms`);
      }
      return root;
    },
  };
}

// The ledger dialog as drawn: its title, how many rows the table says it has, and the first row's id;
// or the error page's text, should it have replaced the window.
const SHOWN_LEDGER = `
  const failed = [...document.querySelectorAll("h1")].some((h) => h.innerText.trim() === arguments[0]);
  if (failed) return { errorPage: document.body.innerText.trim() };
  const dialog = document.querySelector('[data-testid="ledger-dialog"]');
  const table = dialog?.querySelector('[data-testid="ledger-table"] table');
  const first = dialog?.querySelector('[data-testid="ledger-row"]');
  if (!table || !first) return null;
  return { title: dialog.querySelector("h2").innerText.trim(), rows: Number(table.getAttribute("aria-rowcount")),
           firstId: Number(first.dataset.ledgerId) };`;

appTest(
  "the ledger of every account of a book of 100,000 transactions opens with its rows",
  withGeneratedBook({ timeout: 600000 }),
  async (app) => {
    const accounts = sql(
      app.dbPath,
      // The dialog lists the newest day first, and within a day the latest entry.
      `SELECT a.id, a.name, count(l.id) AS rows,
              (SELECT f.id FROM account_ledger f WHERE f.account_id = a.id
                ORDER BY substr(f.txn_date, 1, 10) DESC, f.id DESC LIMIT 1) AS newest FROM accounts a
       JOIN account_ledger l ON l.account_id = a.id WHERE a.is_archived = 0 GROUP BY a.id ORDER BY a.id`,
    );
    assert.equal(accounts.length, 20);
    assert.ok(accounts[0].rows > 15000, "the busiest accounts hold thousands of rows");

    await openPage(app, "Accounts", tid("accounts-page"));
    await eventually("every account's card", async () => (await texts(app, tid("account-name"))).length === accounts.length);
    for (const account of accounts) {
      const started = performance.now();
      await clickCss(app, `${tid("account-card")}[data-account-id="${account.id}"] ${tid("account-ledger")}`);
      const shown = await eventually(`the ledger of ${account.name}`, () => app.execute(SHOWN_LEDGER, ERROR_PAGE_TEXT));
      assert.deepEqual(shown, { title: `Audit Ledger — ${account.name}`, rows: account.rows, firstId: account.newest }, account.name);
      console.log(`${account.name}: ${account.rows} rows shown in ${Math.round(performance.now() - started)} ms`);
      await clickCss(app, tid("ledger-close"));
      await waitGone(app, tid("ledger-dialog"));
    }
    assert.equal(await errorPageShown(app), false);
  },
);
