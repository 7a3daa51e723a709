// Many starts in a row, with the machine kept busy: every start must show the page. A start that hangs
// (as one did when two threads registered GLib's socket types at once) is ended and fails the test; a
// start still unfinished after STACKS_AFTER_MS first leaves the stacks of every thread of the program and
// its web processes in e2e/artifacts/, so that the cause stays behind.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { availableParallelism, setPriority } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { ARTIFACTS, groupMembers, withApp } from "./lib/app.mjs";

const STARTS = Number(process.env.E2E_REPEATED_STARTS ?? 10);
const PER_START_MS = 90000;
const STACKS_AFTER_MS = 45000;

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

const commandName = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return null;
  }
};

// The program and its web processes: in the process groups of the drivers this test started (one start
// runs at a time, so they all belong to the start in question).
function programProcesses() {
  const drivers = readdirSync("/proc").filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === process.pid && commandName(entry) === "WebKitWebDriver";
    } catch {
      return false;
    }
  });
  return drivers.flatMap((driver) => groupMembers(Number(driver)))
    .map((pid) => ({ pid, name: commandName(pid) }))
    .filter(({ name }) => name !== null && name !== "sh");
}

// Every thread's stack of each process, one file per process (gdb attaches and detaches again).
async function saveStacks(start) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const saved = [];
  for (const { pid, name } of programProcesses()) {
    const file = join(ARTIFACTS, `start-${start}-stacks-${name.replace(/[^A-Za-z0-9_-]+/g, "_")}-${pid}.txt`);
    const text = await new Promise((done) =>
      execFile("gdb", ["-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", String(pid), "-ex", "thread apply all bt"],
        { timeout: 60000, maxBuffer: 64 << 20 },
        (error, stdout, stderr) => done(`${stdout}${stderr}${error ? `\n(gdb: ${error.message})` : ""}`)));
    writeFileSync(file, text);
    saved.push(file);
  }
  return saved;
}

test(`${STARTS} starts in a row each show the page`, { timeout: STARTS * PER_START_MS + 60000 }, async () => {
  const stopLoad = busyMachine();
  try {
    for (let start = 1; start <= STARTS; start++) {
      let stacks = null;
      const watch = setTimeout(() => {
        stacks = saveStacks(start).catch((error) => [`(no stacks: ${error.message})`]);
      }, STACKS_AFTER_MS);
      try {
        await withApp(`start ${start} of ${STARTS}`, {}, PER_START_MS, async (app) => {
          await app.waitFor("return document.getElementById('root')?.childElementCount > 0;", 30000);
          assert.equal(await app.invoke("get_startup_status"), null);
        });
        if (stacks) console.log(`start ${start} of ${STARTS} took over ${STACKS_AFTER_MS} ms; stacks: ${(await stacks).join(", ")}`);
      } catch (error) {
        error.message = `start ${start} of ${STARTS}: ${error.message}`;
        if (stacks) error.message += `\nstacks after ${STACKS_AFTER_MS} ms: ${(await stacks).join(", ")}`;
        throw error;
      } finally {
        clearTimeout(watch);
      }
    }
  } finally {
    stopLoad();
  }
});
