// The database file the program makes for itself in its data folder, read with the sqlite3 program.
import assert from "node:assert/strict";
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { appTest } from "./lib/app.mjs";
import { sql } from "./lib/pages.mjs";

const LATEST_SCHEMA = 10;

appTest("a first start creates tavrine.db at the latest schema, and a second start applies nothing again", {}, async (app) => {
  assert.equal(app.dbPath, join(app.root, "data", "com.tavrine.desktop", "tavrine.db"));
  assert.ok(existsSync(app.dbPath), `${app.dbPath} is missing`);
  assert.ok(statSync(app.dbPath).size > 0);

  // Each migration recorded once, in order, none skipped.
  const applied = sql(app.dbPath, "SELECT version, applied_at FROM schema_migrations ORDER BY version");
  assert.deepEqual(
    applied.map((row) => row.version),
    Array.from({ length: LATEST_SCHEMA }, (_, i) => i + 1),
  );
  assert.deepEqual(sql(app.dbPath, "SELECT max(version) AS v FROM schema_migrations"), [{ v: LATEST_SCHEMA }]);
  assert.equal(sql(app.dbPath, "PRAGMA integrity_check")[0].integrity_check, "ok");

  // The default rows are there, and the program reads the same settings record.
  assert.deepEqual(sql(app.dbPath, "SELECT id, base_currency, theme FROM app_settings"), [
    { id: 1, base_currency: "INR", theme: "dark" },
  ]);
  const settings = await app.invoke("get_app_settings");
  assert.equal(settings.base_currency, "INR");
  assert.equal(settings.has_pin, false);
  const defaults = () =>
    ["categories", "tags", "exchange_rates", "payment_methods"].map((table) => sql(app.dbPath, `SELECT count(*) AS n FROM ${table}`)[0].n);
  const seeded = defaults();
  assert.ok(seeded.every((n) => n > 0), `default rows missing: ${seeded}`);

  await app.restart();
  assert.equal(await app.invoke("get_startup_status"), null);
  assert.deepEqual(sql(app.dbPath, "SELECT version, applied_at FROM schema_migrations ORDER BY version"), applied);
  assert.deepEqual(defaults(), seeded, "a second start must not add the default rows again");
  assert.equal(app.stderr(), "");
});
