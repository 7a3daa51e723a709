// Start-up: a healthy start, and a start whose data folder cannot be created.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { appTest } from "./lib/app.mjs";
import { tid } from "./lib/pages.mjs";

const STARTUP_LINE = "[tavrine] database startup failed: ";

appTest("a healthy start, as a user starts it, shows its page, answers null and writes nothing to standard error", {}, async (app) => {
  // No rendering variable is given: the program picks how it draws for itself.
  assert.deepEqual(Object.keys(app.environment()).filter((name) => name.startsWith("WEBKIT_")), []);
  await app.find(tid("dashboard-page"), 120000);
  assert.equal(await app.invoke("get_startup_status"), null);
  assert.equal(app.stderr(), "");
});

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

appTest("a restart keeps the data folder and the page's local storage", {}, async (app) => {
  await app.execute("localStorage.setItem('tavrine_e2e_probe', 'kept');");
  await app.restart();
  assert.equal(await app.execute("return localStorage.getItem('tavrine_e2e_probe');"), "kept");
  assert.equal(await app.invoke("get_startup_status"), null);
  assert.equal(app.stderr(), "");
});
