// Two copies of the program on one data folder, R and W. W shows the transactions page while R backs up,
// writes on, restores the backup and writes again; W then deletes the row it still shows. W never acts on
// another row than the one it shows, and within two seconds of the restore it lists what the file holds,
// with no click of its own. A wipe in R empties W's list the same way.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { App, withApps } from "./lib/app.mjs";
import { closeWizard, eventually, openPage, sql, tid } from "./lib/pages.mjs";

const LIMIT_MS = 240000;
const ROUNDS = 3;
const SEEN_WITHIN_MS = 2000;

const expense = (accountId, note) => ({
  payload: { account_id: accountId, type: "expense", amount: 1.25, txn_date: "2026-03-10", is_confirmed: true, tags: [], note },
});

// What W's page lists: each row's id and text, in the page's order.
const listed = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-testid=transaction-row]")].map((row) =>
    [Number(row.dataset.transactionId), row.innerText]);`);

const inFile = (app) =>
  sql(app.dbPath, "SELECT id, note FROM transactions ORDER BY txn_date DESC, id DESC").map((row) => [row.id, row.note]);

// The same rows, in the same order (the list shows every row of so short a book).
const sameRows = async (w) =>
  JSON.stringify((await listed(w)).map(([id]) => id)) === JSON.stringify(inFile(w).map(([id]) => id));

// How long W takes to list what the file holds, within the bound.
async function timeUntilListed(w, what) {
  const started = Date.now();
  await eventually(what, () => sameRows(w), SEEN_WITHIN_MS + 5000);
  return Date.now() - started;
}

test("every window sees another program's restore and acts only on the rows it shows", { timeout: LIMIT_MS + 60000 }, async () => {
  const r = new App();
  const w = new App({ env: { XDG_DATA_HOME: r.dataHome } });
  await withApps("windows see other programs", [r, w], LIMIT_MS, async (both) => {
    for (const app of both) {
      await app.waitFor("return document.getElementById('root')?.childElementCount > 0;", 30000);
      assert.equal(await app.invoke("get_startup_status"), null);
    }
    await closeWizard(w);
    const { id: accountId } = await r.invoke("create_account", {
      payload: { name: "Shared", type: "cash", currency: "INR", opening_balance: 1000 },
    });
    await openPage(w, "Transactions", tid("transactions-page"));
    const folder = join(r.root, "chosen-backups");

    const timings = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      const note = (name) => `${name} round ${round}`;
      for (let k = 1; k <= 5; k += 1) await r.invoke("create_transaction", expense(accountId, note(`T${k}`)));
      const backup = await r.invoke("create_backup", { customDestFolder: folder });
      for (let k = 6; k <= 8; k += 1) await r.invoke("create_transaction", expense(accountId, note(`T${k}`)));
      // W sees R's plain writes too, without a click.
      await timeUntilListed(w, `round ${round}: W lists T1..T8`);
      const stale = (await listed(w)).find(([, text]) => text.includes(note("T6")));
      assert.ok(stale, `round ${round}: W shows T6`);

      assert.equal(await r.invoke("restore_backup", { backupFilePath: backup }), null, `round ${round}: the restore`);
      const restoredAt = Date.now();
      const { id: newId } = await r.invoke("create_transaction", expense(accountId, note("R-new")));
      assert.notEqual(newId, stale[0], `round ${round}: an id once shown is handed out again`);

      // W deletes the T6 it may still show: that row is gone, and no other row may go in its place.
      const outcome = await w.invokeOutcome("delete_transaction", { id: stale[0] });
      const notes = inFile(w).map(([, text]) => text);
      assert.ok(notes.includes(note("R-new")), `round ${round}: W's delete of its stale T6 removed R's new row`);
      assert.deepEqual(outcome, { ok: false, error: "Transaction not found" }, `round ${round}: W's stale delete`);

      await eventually(`round ${round}: W lists what the file holds`, () => sameRows(w), SEEN_WITHIN_MS + 5000);
      const took = Date.now() - restoredAt;
      timings.push(took);
      assert.ok(took <= SEEN_WITHIN_MS, `round ${round}: W listed the restored book after ${took} ms`);
    }

    // A wipe elsewhere empties W's page as a restore would.
    assert.equal(await r.invoke("wipe_all_data"), null);
    const wipedAt = Date.now();
    await eventually("W lists the wiped book", async () => (await listed(w)).length === 0 && inFile(w).length === 0,
      SEEN_WITHIN_MS + 5000);
    const took = Date.now() - wipedAt;
    assert.ok(took <= SEEN_WITHIN_MS, `W listed the wiped book after ${took} ms`);
    console.log(`W listed the restored book after ${timings.join(", ")} ms, the wiped one after ${took} ms`);
    await w.screenshot("windows-see-other-programs-after-wipe").catch(() => undefined);
  });
});
