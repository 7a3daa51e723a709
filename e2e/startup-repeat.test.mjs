// Many starts in a row, with the machine kept busy: every start must show the page. A start that hangs
// (as one did when two threads registered GLib's socket types at once) is ended and fails the test.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { availableParallelism, setPriority } from "node:os";
import { test } from "node:test";
import { withApp } from "./lib/app.mjs";

const STARTS = Number(process.env.E2E_REPEATED_STARTS ?? 10);
const PER_START_MS = 90000;

// Busy processes at the lowest priority, one per processor: the program's threads are preempted often,
// as on a loaded CI machine, yet each start still finishes in a few seconds.
function busyMachine() {
  const workers = [];
  for (let i = 0; i < availableParallelism(); i++) {
    const worker = spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" });
    try {
      setPriority(worker.pid, 19);
    } catch {
      // the priority stays as it is
    }
    workers.push(worker);
  }
  const stop = () => workers.forEach((worker) => worker.kill("SIGKILL"));
  process.once("exit", stop);
  return stop;
}

test(`${STARTS} starts in a row each show the page`, { timeout: STARTS * PER_START_MS + 60000 }, async () => {
  const stopLoad = busyMachine();
  try {
    for (let start = 1; start <= STARTS; start++) {
      await withApp(`start ${start} of ${STARTS}`, {}, PER_START_MS, async (app) => {
        await app.waitFor("return document.getElementById('root')?.childElementCount > 0;", 30000);
        assert.equal(await app.invoke("get_startup_status"), null);
      }).catch((error) => {
        error.message = `start ${start} of ${STARTS}: ${error.message}`;
        throw error;
      });
    }
  } finally {
    stopLoad();
  }
});
