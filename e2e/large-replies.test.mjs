// A reply of more than a megabyte reaches the page through the application's own scheme instead of the
// script message reply (src/platform/large_replies.h), in parts fetched side by side, a list of records
// as one table (src/platform/reply_tables.h); the page receives exactly what the command wrote.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appTest } from "./lib/app.mjs";
import { sql } from "./lib/pages.mjs";

appTest("a list of several megabytes arrives whole, as the same records the database holds", {}, async (app) => {
  const account = await app.invoke("create_account", {
    payload: { name: "Wallet", type: "cash", currency: "INR", opening_balance: 0 },
  });
  // Written beside the program by a second connection, as the sqlite3 shell would: 6,000 rows with notes of
  // some length, well over the threshold.
  execFileSync("sqlite3", [
    app.dbPath,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)
     INSERT INTO transactions (account_id, type, amount, base_amount, txn_date, note)
     SELECT ${account.id}, 'expense', i / 100.0, i / 100.0, printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28),
            'note ' || i || ' € ' || hex(randomblob(200)) FROM n;`,
  ]);

  const list = await app.invoke("get_transactions", { filter: {} });
  const expected = sql(app.dbPath, "SELECT id, amount, substr(note, 1, 12) AS head, length(note) AS size FROM transactions ORDER BY txn_date DESC, id DESC");
  assert.equal(JSON.stringify(list).length > 1 << 20, true);
  assert.deepEqual(
    list.map((t) => ({ id: t.id, amount: t.amount, head: t.note.slice(0, 12), size: t.note.length })),
    expected,
  );

  // Rebuilt from the table it travelled as, with the keys in the record's own order.
  // (read in the page: the driver's copy of an object does not keep its key order)
  const keyOrder = await app.executeAsync(`const done = arguments[0];
    const ipc = window.__TAVRINE_IPC__;
    Promise.all([ipc.invoke("get_transactions", { filter: {} }), ipc.invoke("get_transaction_changes", { filter: {}, since: null })])
      .then(([records, changes]) => done({ keys: records.map((r) => Object.keys(r).join()), fields: changes.fields.join() }));`);
  assert.deepEqual(new Set(keyOrder.keys), new Set([keyOrder.fields]));

  // The change form of the list travels the same way and names the same rows.
  const changes = await app.invoke("get_transaction_changes", { filter: {}, since: null });
  assert.equal(changes.full, true);
  const idAt = changes.fields.indexOf("id");
  assert.deepEqual(changes.rows.map((row) => row[idAt]), expected.map((row) => row.id));

  // Small answers still come back the ordinary way, and a kept reply is served once only.
  assert.equal((await app.invoke("get_accounts", { includeArchived: false })).length, 1);
  const again = await app.execute(`return fetch("tavrine://app/__reply__/00000000000000000000000000000000/0").then((r) => r.status);`);
  assert.equal(again, 404);
});
