// Two copies of the program started at the same moment on one data folder that does not exist yet: both
// make or open the one database and show their page, and each then sees what the other wrote.
import assert from "node:assert/strict";
import { test } from "node:test";
import { App, withApps } from "./lib/app.mjs";

const LIMIT_MS = 180000;

test("two programs started at once on one fresh data folder both show their page", { timeout: LIMIT_MS + 60000 }, async () => {
  const first = new App();
  const second = new App({ env: { XDG_DATA_HOME: first.dataHome } });
  await withApps("two starts at once", [first, second], LIMIT_MS, async (both) => {
    for (const [i, app] of both.entries()) {
      await app.waitFor("return document.getElementById('root')?.childElementCount > 0;", 30000);
      assert.equal(await app.invoke("get_startup_status"), null, `program ${i + 1} opened the database`);
    }
    assert.equal(second.dbPath, first.dbPath);
    for (const [i, app] of both.entries()) {
      await app.invoke("create_account", {
        payload: { name: `Wallet ${i + 1}`, type: "cash", currency: "INR", opening_balance: 10 * (i + 1) },
      });
    }
    for (const app of both) {
      const names = (await app.invoke("get_accounts", { includeArchived: false })).map((a) => a.name).sort();
      assert.deepEqual(names, ["Wallet 1", "Wallet 2"]);
    }
  });
});
