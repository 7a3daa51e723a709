// The harness itself: whether a test passes, fails or runs out of time, the program it started and the
// driver (with the web processes in its group) are ended before the next test starts.
import assert from "node:assert/strict";
import { test } from "node:test";
import { groupMembers, processAlive, withApp } from "./lib/app.mjs";

const outcomes = [
  ["passes", async () => {}, null],
  ["fails", async () => assert.fail("the test's own failure"), /the test's own failure/],
  ["hangs", () => new Promise(() => {}), /timed out after 40000 ms; the program and its driver were ended/],
];

test("a test ends its program and driver whether it passes, fails or hangs", { timeout: 300000 }, async () => {
  for (const [what, body, failure] of outcomes) {
    let started;
    const run = withApp(`harness ${what}`, {}, 40000, async (app) => {
      started = { program: app.pid, driver: app.driverProcess.pid };
      await body();
    });
    if (failure) await assert.rejects(run, failure, what);
    else await run;
    assert.ok(started, what);
    assert.equal(processAlive(started.program), false, `${what}: the program is still running`);
    assert.equal(processAlive(started.driver), false, `${what}: the driver is still running`);
    assert.deepEqual(groupMembers(started.driver), [], `${what}: processes of the driver's group are left`);
  }
});
