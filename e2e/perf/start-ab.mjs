// Two or more builds' everyday start on the same book, interleaved, with the native GTK peer beside them:
// each round starts every build once (as a user starts it, the home kept from one round to the next after
// a first start that is not counted) and the peer once, so that a change to the start is judged against
// the build before it in the same minutes of the machine's load.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- \
//     node e2e/perf/start-ab.mjs ROUNDS TRANSACTIONS BINARY...
//
// TAVRINE_GENERATOR names the generator; TAVRINE_AB_PEER=0 leaves the peer out. Prints one JSON line per
// start (on standard error) and a table of medians: the launch to the first frame after the dashboard is
// whole, the page's document start, and the longest stretch without a frame between the first frame and then.
// Each line also lists every stretch over 60 ms without a frame (`gaps`: where it began, its length, and the
// rendering work after its first frame's callbacks), so that the longest can be told apart from the next;
// TAVRINE_AB_DETAIL=1 adds every frame, the page's long tasks and its calls to the back end.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { Peer, peerMissing } from "./peer.mjs";
import { PROBE_SCRIPT, probeFromStderr, startFigures } from "./probe.mjs";
import { median } from "./timing.mjs";
import { writeBook } from "./book.mjs";

const [rounds = "3", transactions = "100000", ...binaries] = process.argv.slice(2);
if (binaries.length === 0) throw new Error("name at least one build");
const homes = [];
const detail = process.env.TAVRINE_AB_DETAIL === "1";

const GAP_SHOWN_MS = 60;

// The probe's frames from the launch, each with the rendering work after its callbacks (-1: not seen).
function framesFromLaunch(probe, launched) {
  const after = new Map(probe.after);
  return probe.frames.map((f) => [Math.round(probe.timeOrigin + f - launched), Math.round(after.get(f) ?? -1)]);
}

const longGaps = (frames) =>
  frames.slice(1).flatMap(([at], i) => (at - frames[i][0] > GAP_SHOWN_MS ? [[frames[i][0], at - frames[i][0], frames[i][1]]] : []));

const load = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];

async function startOnce(binary, root) {
  const app = new App({ root });
  writeBook(app, transactions);
  const env = { ...app.environment(), TAVRINE_AUTOMATION_PRELOAD: PROBE_SCRIPT };
  const launched = Date.now();
  const child = spawn("setpriv", ["--pdeathsig", "KILL", "--", binary, "--automation"], {
    env,
    detached: true,
    stdio: ["ignore", "ignore", "pipe"],
  });
  const exited = new Promise((done) => child.once("exit", done));
  try {
    const probe = await probeFromStderr(child, binary);
    return { ...startFigures(probe, launched), frames: framesFromLaunch(probe, launched) };
  } finally {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // gone already
    }
    await exited;
  }
}

const missing = process.env.TAVRINE_AB_PEER === "0" ? "left out" : peerMissing();
if (missing) console.log(`The native GTK peer is skipped: ${missing}`);
const peer = missing ? null : new Peer();
const results = binaries.map(() => []);
const peerRuns = [];
try {
  const roots = binaries.map((_, i) => {
    const root = join(REPO, `e2e/artifacts/start-ab-${process.pid}-${i}`);
    homes.push(root);
    return root;
  });
  for (const [i, binary] of binaries.entries()) await startOnce(binary, roots[i]); // makes the home's website data
  for (let round = 0; round < Number(rounds); round++) {
    // Alternate which build goes first, so neither always follows the peer.
    const order = binaries.map((_, i) => i);
    if (round % 2 === 1) order.reverse();
    for (const i of order) {
      const before = load();
      const figures = await startOnce(binaries[i], roots[i]);
      const row = { build: i, round, load: before, painted: Math.round(figures.painted), documentStart: Math.round(figures.documentStart), longestGap: Math.round(figures.longestGap), longestGapAt: figures.longestGapAt, marks: figures.marks, gaps: longGaps(figures.frames), ...(detail ? { frames: figures.frames, tasks: figures.tasks, calls: figures.calls.map((c) => [c.cmd, c.at, c.ms]) } : {}), longTasks: figures.longTasks.map(([s, d]) => [Math.round(s), Math.round(d)]) };
      results[i].push(row);
      console.error(JSON.stringify(row));
    }
    if (peer) {
      const ready = peer.start(Number(transactions)).ready;
      peerRuns.push(ready);
      console.error(JSON.stringify({ peer: Math.round(ready), round, load: load() }));
    }
  }
} finally {
  peer?.cleanUp();
  for (const root of homes) new App({ root }).cleanUp();
}

console.log(`| build | launch to dashboard painted | document start | longest stretch without a frame | ÷ peer (per-round median) |`);
console.log(`|---|---:|---:|---:|---:|`);
for (const [i, runs] of results.entries()) {
  const ratio = peer ? median(runs.map((r) => r.painted / peerRuns[r.round])).toFixed(2) + "x" : "";
  console.log(`| ${binaries[i]} | ${median(runs.map((r) => r.painted))} | ${median(runs.map((r) => r.documentStart))} | ${median(runs.map((r) => r.longestGap))} | ${ratio} |`);
}
if (peer) console.log(`| the peer | ${Math.round(median(peerRuns))} | | | |`);
