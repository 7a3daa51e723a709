// The harness itself: whether a test passes, fails or runs out of time, the program it started and the
// driver (with the web processes in its group) are ended before the next test starts, and a test process
// ended from outside leaves nothing behind. (Screenshots: harness-screenshots.test.mjs.)
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { dirname } from "node:path";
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

// A test process that is ended from outside, by the run's time limit (SIGTERM) or outright (SIGKILL),
// leaves nothing behind: not the program, its web processes or driver, and not its display and bus.
const OWN_PROCESSES = `
  import { startApp, groupMembers, displayProcessIds } from ${JSON.stringify(new URL("./lib/app.mjs", import.meta.url).href)};
  const app = await startApp();
  const groups = [app.driverProcess.pid, ...displayProcessIds()];
  console.log(JSON.stringify([process.env.XAUTHORITY, app.pid, ...groups, ...groups.flatMap(groupMembers)]));
  setInterval(() => {}, 1000);`;

test("a test process that is ended from outside leaves no program, driver or display behind", { timeout: 240000 }, async () => {
  for (const signal of ["SIGTERM", "SIGKILL"]) {
    const env = { ...process.env };
    for (const name of ["DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"]) delete env[name];
    const child = spawn(process.execPath, ["--input-type=module", "-e", OWN_PROCESSES], {
      env,
      stdio: ["ignore", "pipe", "inherit"],
    });
    const ended = new Promise((done) => child.once("exit", done));
    let early;
    const [authority, ...started] = await new Promise((done, fail) => {
      let text = "";
      child.stdout.on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) done(JSON.parse(text.split("\n")[0]));
      });
      early = (code) => fail(new Error(`${signal}: the test process ended (${code}) before its program started`));
      child.once("exit", early);
    });
    child.off("exit", early);
    assert.ok(started.length >= 4, `${signal}: program, driver, Xvfb and bus: ${started}`);
    child.kill(signal);
    await ended;
    const deadline = Date.now() + 30000;
    while (started.some(processAlive) && Date.now() < deadline) await new Promise((done) => setTimeout(done, 200));
    assert.deepEqual(started.filter(processAlive), [], `${signal}: processes left`);
    // A process killed outright cannot remove its display's folder.
    rmSync(dirname(authority), { recursive: true, force: true });
  }
});
