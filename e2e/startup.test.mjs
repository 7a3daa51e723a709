// Start-up: a healthy start, a start whose data folder cannot be created, and one on a newer release's file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { appTest } from "./lib/app.mjs";
import { findByText, tid } from "./lib/pages.mjs";

const STARTUP_LINE = "[tavrine] database startup failed: ";

// The data folder would have to be made inside a regular file.
const blocked = mkdtempSync(join(tmpdir(), "tavrine-e2e-blocked-"));
writeFileSync(join(blocked, "not-a-folder"), "x");

appTest(
  "a data folder that cannot be created gives a degraded start with one line on standard error",
  { env: { XDG_DATA_HOME: join(blocked, "not-a-folder", "data") } },
  async (app) => {
    const status = await app.invoke("get_startup_status");
    assert.equal(typeof status, "string");
    assert.ok(status.startsWith("Failed to create app data directory: "), status);

    const lines = app.stderr().split("\n").filter((line) => line.startsWith(STARTUP_LINE));
    assert.deepEqual(lines, [STARTUP_LINE + status]);

    // The window is still there, and the placeholder database has no tables.
    assert.equal(await app.invoke("window:title"), "Tavrine \u2014 Personal Finance & Investments");
    await assert.rejects(app.invoke("get_app_settings"), /no such table/);
  },
);

// A tavrine.db that a newer release wrote: it records a migration this program does not know.
const newer = mkdtempSync(join(tmpdir(), "tavrine-e2e-newer-"));
const newerDb = join(newer, "data", "com.tavrine.desktop", "tavrine.db");
mkdirSync(dirname(newerDb), { recursive: true });
execFileSync("sqlite3", [
  newerDb,
  "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT);" +
    "INSERT INTO schema_migrations (version) VALUES (1), (2), (3), (4), (5), (6), (7), (8), (99);",
]);
const newerBytes = readFileSync(newerDb);

appTest("a newer release's database is refused on the error screen and left as it was", { root: newer }, async (app) => {
  const status = await app.invoke("get_startup_status");
  assert.equal(status, "This database was made by a newer version of Tavrine");
  await findByText(app, "h1", "Tavrine could not open your database");
  await findByText(app, "pre", status);
  assert.deepEqual(readFileSync(app.dbPath), newerBytes);
});

appTest("a healthy start, as a user starts it, shows its page, answers null and writes nothing to standard error; a restart keeps the data folder and the page's local storage", {}, async (app) => {
  // No rendering variable is given: the program picks how it draws for itself.
  assert.deepEqual(Object.keys(app.environment()).filter((name) => name.startsWith("WEBKIT_")), []);
  await app.find(tid("dashboard-page"), 120000);
  assert.equal(await app.invoke("get_startup_status"), null);
  assert.equal(app.stderr(), "");
  await app.execute("localStorage.setItem('tavrine_e2e_probe', 'kept');");
  await app.restart();
  assert.equal(await app.execute("return localStorage.getItem('tavrine_e2e_probe');"), "kept");
  assert.equal(await app.invoke("get_startup_status"), null);
  assert.equal(app.stderr(), "");
});
