// Two copies of the program on one data folder: one restores a backup, round after round, while the
// other goes on creating transactions through its bridge. Each restore is seen by both programs, and
// nothing the writer was told it saved after a restore had returned is lost: it is in the file once both
// have ended, and every balance there is the sum of its ledger.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { App, withApps } from "./lib/app.mjs";
import { sql } from "./lib/pages.mjs";

const LIMIT_MS = 150000;
const ROUNDS = 3;
const KEPT_PER_ROUND = 10;
const round2 = (x) => Math.round(x * 100) / 100;

const expense = (accountId, note) => ({
  payload: { account_id: accountId, type: "expense", amount: 1.25, txn_date: "2026-03-10", is_confirmed: true, tags: [], note },
});

// The account's balance as the program shows it, against the sum of its ledger as the program reads it.
async function balanceAndLedger(app, accountId) {
  const account = (await app.invoke("get_accounts", { includeArchived: true })).find((a) => a.id === accountId);
  const ledger = await app.invoke("get_account_ledger", { accountId });
  return [account.current_balance, round2(ledger.reduce((sum, row) => sum + row.amount, 0))];
}

const notesOf = async (app) => new Set((await app.invoke("get_transactions", { filter: {} })).map((t) => t.note));

const NAME = "a restore beside a second program loses nothing the writer saved after it returned";

test(NAME, { timeout: LIMIT_MS + 60000 }, async () => {
  const restorer = new App();
  const writer = new App({ env: { XDG_DATA_HOME: restorer.dataHome } });
  await withApps("restore beside a second program", [restorer, writer], LIMIT_MS, async (both) => {
    for (const app of both) {
      await app.waitFor("return document.getElementById('root')?.childElementCount > 0;", 30000);
      assert.equal(await app.invoke("get_startup_status"), null);
    }
    const { id: accountId } = await writer.invoke("create_account", {
      payload: { name: "Shared", type: "cash", currency: "INR", opening_balance: 1000 },
    });
    // Backups of the test's own, in a folder of their own: either program's daily backup, made in the
    // same second into the backups folder, would take the same name.
    const folder = join(restorer.root, "chosen-backups");
    const kept = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      const backup = await restorer.invoke("create_backup", { customDestFolder: folder });
      // Saved after the backup and before the restore begins: the restore takes these away.
      const lost = [];
      for (let k = 0; k < 3; k += 1) {
        lost.push(`lost ${round}.${k}`);
        await writer.invoke("create_transaction", expense(accountId, lost.at(-1)));
      }
      // The writer keeps writing while the restore runs. What lands before the restore's own write is
      // replaced with the rest of the book, and a write whose reply is read back from the restored book
      // is answered as failed: these may go either way.
      let restoreEnded = false;
      const restoring = restorer.invoke("restore_backup", { backupFilePath: backup }).finally(() => {
        restoreEnded = true;
      });
      for (let k = 0; !restoreEnded; k += 1) {
        await writer.invokeOutcome("create_transaction", expense(accountId, `during ${round}.${k}`));
      }
      assert.equal(await restoring, null, `round ${round}: the restore`);
      for (let k = 0; k < KEPT_PER_ROUND; k += 1) {
        kept.push(`kept ${round}.${k}`);
        await writer.invoke("create_transaction", expense(accountId, kept.at(-1)));
      }
      for (const [i, app] of both.entries()) {
        const who = `round ${round}, ${i === 0 ? "restorer" : "writer"}`;
        const notes = await notesOf(app);
        assert.deepEqual(lost.filter((note) => notes.has(note)), [], `${who}: the restore took these away`);
        assert.deepEqual(kept.filter((note) => !notes.has(note)), [], `${who}: saved after the restore`);
        const [shown, ledger] = await balanceAndLedger(app, accountId);
        assert.equal(shown, ledger, `${who}: balance against ledger`);
      }
    }
    // Both end as a user closes them, so everything they wrote is in the file.
    await Promise.all(both.map((app) => app.stop()));

    const inFile = new Set(sql(restorer.dbPath, "SELECT note FROM transactions").map((row) => row.note));
    assert.deepEqual(kept.filter((note) => !inFile.has(note)), [], "saved after a restore, missing from the file");
    const balances = sql(
      restorer.dbPath,
      "SELECT a.id, a.current_balance AS stored, round(coalesce(sum(l.amount), 0), 2) AS ledger FROM accounts a" +
        " LEFT JOIN account_ledger l ON l.account_id = a.id GROUP BY a.id",
    );
    for (const row of balances) assert.equal(row.stored, row.ledger, `account ${row.id}: stored balance against ledger`);
  });
});
