// The memory of a start, process by process: starts one or more builds of the program as a user starts it
// (launched directly, the probe injected as in large-book.mjs), one after the other in each round, on a
// generated book, waits until the start is quiet (the page has painted the dashboard, then for three seconds
// no process's peak grew and the program used under a tenth of a processor), and prints each process's peak
// resident size (VmHWM) and what is resident then (anonymous, the part of it in huge pages, and
// file-backed), with the start's time to the dashboard painted beside it. For what-ifs of builds side by side
// in one run:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- \
//     node e2e/perf/start-memory.mjs ROUNDS TRANSACTIONS BINARY [BINARY...]
//
// Each build keeps its home from one round to the next (an everyday start), after a first start that is
// not counted; the book is written afresh before each start. TAVRINE_GENERATOR as for large-book.mjs.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { App } from "../lib/app.mjs";
import { PROBE_SCRIPT, startFigures } from "./probe.mjs";
import { LONG, median, processTree } from "./timing.mjs";
import { writeBook } from "./book.mjs";

const [rounds, transactions, ...binaries] = process.argv.slice(2);
if (!binaries.length) {
  console.error("usage: start-memory.mjs ROUNDS TRANSACTIONS BINARY [BINARY...]");
  process.exit(2);
}

// Per process of the tree (by its command name): VmHWM, RssAnon, RssFile in MiB, and processor ticks.
function sample(root) {
  const out = {};
  let programTicks = 0;
  for (const pid of processTree(root)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const comm = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      if (comm === "setpriv") continue;
      const kib = (field) => Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)?.[1] ?? 0) / 1024;
      const name = comm.startsWith("WebKitWebProces") ? "web" : comm.startsWith("WebKitNetworkPr") ? "network" : "program";
      if (name === "program") programTicks += Number(fields[11]) + Number(fields[12]);
      const entry = (out[name] ??= { peak: 0, anon: 0, file: 0, huge: 0 });
      entry.peak += kib("VmHWM");
      try {
        entry.huge += Number(/AnonHugePages:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0) / 1024;
      } catch {
        // gone meanwhile
      }
      entry.anon += kib("RssAnon");
      entry.file += kib("RssFile") + kib("RssShmem");
    } catch {
      // gone meanwhile
    }
  }
  return { processes: out, programTicks };
}

const until = async (what, check) => {
  const deadline = Date.now() + LONG;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${LONG} ms`);
    await new Promise((done) => setTimeout(done, 100));
  }
};

async function startOnce(binary, root) {
  const app = new App({ root });
  writeBook(app, transactions);
  const launched = Date.now();
  const child = spawn("setpriv", ["--pdeathsig", "KILL", "--", binary, "--automation"], {
    env: { ...app.environment(), TAVRINE_AUTOMATION_PRELOAD: PROBE_SCRIPT },
    detached: true,
    stdio: ["ignore", "ignore", "pipe"],
  });
  const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
  try {
    let out = "";
    child.stderr.on("data", (chunk) => (out += chunk));
    const probe = await until("the dashboard painted", () => {
      if (child.exitCode !== null) throw new Error(`the program ended (${child.exitCode})`);
      const at = out.indexOf("tavrine-probe ");
      const end = at < 0 ? -1 : out.indexOf("\n", at);
      return end < 0 ? null : JSON.parse(out.slice(at + "tavrine-probe ".length, end));
    });
    // Quiet: three seconds in which no process's peak grew and the program itself used less than a tenth
    // of a processor (the probe keeps a timer and the frames going in the page, which the window's process
    // draws, so neither is ever idle).
    const peaks = (s) => Object.values(s.processes).map((p) => p.peak.toFixed(1)).join();
    let last = sample(child.pid);
    let lastAt = Date.now();
    let stillSince = lastAt;
    const quiet = await until("quiet", () => {
      const now = sample(child.pid);
      if (Date.now() - lastAt < 1000) return peaks(now) === peaks(last) ? null : ((stillSince = Date.now()), null);
      const busy = (now.programTicks - last.programTicks) / (Date.now() - lastAt) > 0.01; // ticks of 10 ms
      if (busy || peaks(now) !== peaks(last)) stillSince = Date.now();
      last = now;
      lastAt = Date.now();
      return Date.now() - stillSince >= 3000 ? now : null;
    });
    return { painted: startFigures(probe, launched).painted, ...quiet.processes };
  } finally {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // gone already
    }
    await exited;
  }
}

const homes = binaries.map((_, i) => mkdtempSync(join(tmpdir(), `tavrine-mem-${i}-`)));
const runs = binaries.map(() => []);
try {
  for (let i = 0; i < binaries.length; i += 1) await startOnce(binaries[i], homes[i]);
  for (let round = 0; round < Number(rounds); round += 1) {
    const load = readFileSync("/proc/loadavg", "utf8").split(" ")[0];
    for (let i = 0; i < binaries.length; i += 1) {
      const run = await startOnce(binaries[i], homes[i]);
      runs[i].push(run);
      const f = (p) => (run[p] ? `${run[p].peak.toFixed(0)} (anon ${run[p].anon.toFixed(0)} of which huge pages ${run[p].huge.toFixed(0)}, file ${run[p].file.toFixed(0)})` : "-");
      console.log(`round ${round} load ${load} ${binaries[i]}: painted ${run.painted.toFixed(0)} ms; peak MiB program ${f("program")}, web ${f("web")}, network ${f("network")}`);
    }
  }
  console.log(`${rounds} rounds on ${transactions} transactions, medians (MiB, ms):`);
  console.log("| build | program peak | web peak | network peak | sum of peaks | dashboard painted |");
  console.log("|---|---:|---:|---:|---:|---:|");
  binaries.forEach((binary, i) => {
    const m = (pick) => median(runs[i].map(pick)).toFixed(0);
    const sum = (r) => (r.program?.peak ?? 0) + (r.web?.peak ?? 0) + (r.network?.peak ?? 0);
    console.log(`| ${binary} | ${m((r) => r.program.peak)} | ${m((r) => r.web.peak)} | ${m((r) => r.network?.peak ?? 0)} | ${m(sum)} | ${m((r) => r.painted)} |`);
  });
} finally {
  homes.forEach((root) => new App({ root }).cleanUp());
}
