// A reply of more than a megabyte reaches the page through the application's own scheme instead of the
// script message reply (src/platform/large_replies.h), in parts fetched side by side; a long list of
// records travels as one table (src/commands/accounts/record_table.h) whichever way it goes, and the page
// receives exactly the records the command wrote.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appTest } from "./lib/app.mjs";
import { SLOW, acceptAlert, clickCss, closeWizard, errorPageShown, eventually, openPage, sql, tid } from "./lib/pages.mjs";

// Replies at least this long go through the scheme (kLargeReplyBytes).
const THRESHOLD = 1 << 20;
// At most this many are kept for the page at once (kMaxKeptReplies).
const KEPT = 8;

appTest("a list of several megabytes arrives whole, as the same records the database holds", { timeout: 240000 }, async (app) => {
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
            'note ' || i || ' € ' || hex(randomblob(200)) FROM n;
     INSERT INTO tags (name) VALUES ('trip'), ('home');
     INSERT INTO transaction_tags (transaction_id, tag_id) SELECT t.id, g.id FROM transactions t JOIN tags g
       ON (g.name = 'trip' AND t.id % 3 = 0) OR (g.name = 'home' AND t.id % 5 = 0);`,
  ]);

  const list = await app.invoke("get_transactions", { filter: {} });
  const expected = sql(app.dbPath, `SELECT id, amount, substr(note, 1, 12) AS head, length(note) AS size,
    (SELECT coalesce(group_concat(name), '') FROM (SELECT g.name FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id
       WHERE tt.transaction_id = transactions.id ORDER BY g.name)) AS tags
    FROM transactions ORDER BY txn_date DESC, id DESC`);
  assert.equal(JSON.stringify(list).length > 1 << 20, true);
  assert.deepEqual(
    list.map((t) => ({ id: t.id, amount: t.amount, head: t.note.slice(0, 12), size: t.note.length, tags: t.tags.join() })),
    expected,
  );

  // Rebuilt from the table it travelled as, with the keys in the record's own order; the change form of the
  // list, long enough to be read part by part, comes with its records made by the bridge the same way.
  // (read in the page: the driver's copy of an object does not keep its key order)
  const keyOrder = await app.executeAsync(`const done = arguments[0];
    const ipc = window.__TAVRINE_IPC__;
    Promise.all([ipc.invoke("get_transactions", { filter: {} }), ipc.invoke("get_transaction_changes", { filter: {}, since: null }),
      ipc.invoke("get_transaction_changes", { filter: { search_query: "no such note" }, since: null })])
      .then(([records, changes, none]) => done({ keys: [...records, ...changes.rows].map((r) => Object.keys(r).join()),
        made: !("fields" in changes), fields: none.fields.join() }));`);
  assert.deepEqual(new Set(keyOrder.keys), new Set([keyOrder.fields]));
  assert.equal(keyOrder.made, true);

  // The change form of the list names the same rows.
  const changes = await app.invoke("get_transaction_changes", { filter: {}, since: null });
  assert.equal(changes.full, true);
  assert.deepEqual(changes.rows.map((row) => row.id), expected.map((row) => row.id));

  // Many more large answers in flight than the bridge keeps at once, with writes between them, all sent
  // from the page in one go while the page is held by an alert box and so fetches none of them yet: each
  // one still arrives, since the surplus waits for room instead of pushing out a reply the page has yet to
  // fetch, and each list holds the rows written before it was read.
  const LISTS = 24;
  await app.execute(`const [accountId, lists] = arguments;
    const ipc = window.__TAVRINE_IPC__;
    window.__inFlight = null;
    const calls = [];
    for (let i = 0; i < lists; i++) {
      calls.push(ipc.invoke("get_transactions", { filter: {} }).then((list) => ["list", list.length, list[0].note.length > 0]));
      calls.push(ipc.invoke("create_transaction", { payload: { account_id: accountId, type: "expense", amount: 1 + i,
        txn_date: "2024-06-01", note: "in flight " + i, is_confirmed: true, tags: [] } }).then((t) => ["create", t.id]));
    }
    Promise.all(calls.map((call) => call.catch((e) => ["refused", String(e)]))).then((outcomes) => { window.__inFlight = outcomes; });
    alert("holding the page");`, account.id, LISTS);
  // The commands run in the order sent: once the write after the last list that finds room is in, every
  // place is taken and the next list waits for one. Only then is the page let go.
  const written = () => sql(app.dbPath, "SELECT count(*) AS n FROM transactions WHERE note LIKE 'in flight %'")[0].n;
  await eventually(`${KEPT} writes in flight`, () => written() >= KEPT, 120000);
  assert.equal(written(), KEPT, "a list beyond the kept ones waits for room");
  await acceptAlert(app);
  const inFlight = await app.waitFor("return window.__inFlight;", 150000);
  assert.deepEqual(inFlight.filter(([kind]) => kind === "refused"), [], "no call in flight is refused");
  const lengths = inFlight.filter(([kind]) => kind === "list").map(([, length, note]) => [length >= 6000 && length <= 6000 + LISTS, note]);
  assert.deepEqual(lengths, Array(LISTS).fill([true, true]));
  assert.equal(inFlight.filter(([kind]) => kind === "create").length, LISTS);
  assert.equal(sql(app.dbPath, "SELECT count(*) AS n FROM transactions")[0].n, 6000 + LISTS);

  // Small answers still come back the ordinary way, and a kept reply is served once only.
  assert.equal((await app.invoke("get_accounts", { includeArchived: false })).length, 1);
  const again = await app.execute(`return fetch("tavrine://app/__reply__/00000000000000000000000000000000/0").then((r) => r.status);`);
  assert.equal(again, 404);
});

// The size of the JSON text of `value` in bytes. For rows of ASCII texts and numbers with a fraction this
// is the size of the command's own answer (the program writes a whole number as "5.0", so its answer is
// never shorter).
const jsonBytes = (value) => Buffer.byteLength(JSON.stringify(value));

// Adds rows through `insert(from, count)` until the answer of `read()` is just over the threshold: a
// first batch tells the size of a row (every row is written the same length), the second makes up the rest.
async function growJustPastThreshold(insert, read) {
  const first = 1000;
  insert(1, first);
  const sample = await read();
  assert.ok(Array.isArray(sample) && sample.length >= first, "the first batch arrives as a list");
  const perRow = jsonBytes(sample.slice(0, 100)) / 100;
  const more = Math.ceil((THRESHOLD * 1.01 - jsonBytes(sample)) / perRow);
  insert(first + 1, more);
  return first + more;
}

appTest(
  "a list just over the threshold whose table is under it arrives as the list: the ledger and the transactions",
  { timeout: 240000 },
  async (app) => {
    await closeWizard(app);
    const account = await app.invoke("create_account", {
      payload: { name: "Wallet", type: "cash", currency: "INR", opening_balance: 0 },
    });
    const ledgerRows = (from, count) =>
      execFileSync("sqlite3", [
        app.dbPath,
        `WITH RECURSIVE n(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM n WHERE i < ${from + count - 1})
         INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id, txn_date)
         SELECT ${account.id}, 'expense', -100.25 - i % 800, 100000.5 + i, 'transaction', 100000 + i,
                printf('2024-%02d-%02d 10:%02d:00', 1 + i % 12, 10 + i % 18, 10 + i % 50) FROM n;`,
      ]);
    const ledger = () => app.invoke("get_account_ledger", { accountId: account.id });
    await growJustPastThreshold(ledgerRows, ledger);

    const received = await ledger();
    assert.ok(Array.isArray(received), `the ledger arrives as a list, not ${JSON.stringify(received).slice(0, 80)}`);
    const size = jsonBytes(received);
    assert.ok(size >= THRESHOLD && size < THRESHOLD * 1.05, `the answer is just over the threshold (${size} bytes)`);
    assert.deepEqual(
      received.map((e) => [e.id, e.amount, e.balance_after, e.txn_date]),
      sql(app.dbPath, `SELECT id, amount, balance_after, txn_date FROM account_ledger WHERE account_id = ${account.id} ORDER BY id DESC`)
        .map((e) => [e.id, e.amount, e.balance_after, e.txn_date]),
    );

    // What a user sees: the Accounts page opens that ledger in its dialog.
    await openPage(app, "Accounts", tid("accounts-page"));
    await clickCss(app, `${tid("account-card")}[data-account-id="${account.id}"] ${tid("account-ledger")}`);
    await app.find(tid("ledger-table"), SLOW);
    // The dialog lists the newest day first, and within a day the latest entry.
    const [top] = [...received].sort((a, b) => b.txn_date.slice(0, 10).localeCompare(a.txn_date.slice(0, 10)) || b.id - a.id);
    await eventually("the ledger's first rows", () => app.execute(
      "return document.querySelector(arguments[0])?.dataset.ledgerId === String(arguments[1]);",
      tid("ledger-row"), top.id));
    assert.equal(await errorPageShown(app), false, "no error page in place of the window");
    await clickCss(app, tid("ledger-close"));

    // The transaction list: short rows, every one the same length.
    const transactionRows = (from, count) =>
      execFileSync("sqlite3", [
        app.dbPath,
        `WITH RECURSIVE n(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM n WHERE i < ${from + count - 1})
         INSERT INTO transactions (account_id, type, amount, base_amount, exchange_rate_used, txn_date, note, created_at)
         SELECT ${account.id}, 'expense', 100.25 + i % 800, 100.25 + i % 800, 1.5, printf('2023-%02d-%02d', 1 + i % 12, 10 + i % 18),
                printf('n%05d', i), '2024-01-01 10:00:00' FROM n;`,
      ]);
    const transactions = () => app.invoke("get_transactions", { filter: {} });
    const count = await growJustPastThreshold(transactionRows, transactions);
    const list = await transactions();
    assert.ok(Array.isArray(list), `the transactions arrive as a list, not ${JSON.stringify(list).slice(0, 80)}`);
    const listSize = jsonBytes(list);
    assert.ok(listSize >= THRESHOLD && listSize < THRESHOLD * 1.05, `the answer is just over the threshold (${listSize} bytes)`);
    assert.equal(list.length, count);
    assert.deepEqual(
      list.map((t) => [t.id, t.amount, t.note]),
      sql(app.dbPath, "SELECT id, amount, note FROM transactions ORDER BY txn_date DESC, id DESC").map((t) => [t.id, t.amount, t.note]),
    );
  },
);
