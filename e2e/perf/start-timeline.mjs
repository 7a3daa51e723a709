// Where one start's time goes, as the page saw it: starts the real program once on a generated book and
// prints, in milliseconds from the launch, what page-probe.js recorded (the first frame, the marks of the
// start, every stretch over 50 ms without a turn for a timer, every command sent and answered, the large
// parses and fetches, the frames whose drawing took long) as one line of JSON.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/start-timeline.mjs [TRANSACTIONS]
//
// With --homes, what a first start in a fresh home costs beside an everyday one, stage by stage: each round
// starts every build named (default TAVRINE_BINARY) once in a home made for that start alone and once in
// its kept home (after a first start there that is not counted), as a user starts it, then the floor
// (floor.c) the same two ways with the renderer the program chose, and prints the medians of each stage
// from the launch and each round's ratios to the floor:
//
//   ... node e2e/perf/start-timeline.mjs --homes ROUNDS TRANSACTIONS [BINARY...]
//
// TAVRINE_BINARY and TAVRINE_GENERATOR as for large-book.mjs; TRANSACTIONS defaults to 100000.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { App, BINARY } from "../lib/app.mjs";
import { tid } from "../lib/pages.mjs";
import { buildFloor, chosenRenderer, floorHome, startFloor } from "./floor.mjs";
import { PROBE_SCRIPT, WAIT_DASHBOARD_PAINTED, launchedAtMs, probeEnv, probeFromStderr, readProbe, startFigures } from "./probe.mjs";
import { LONG, median, processTree } from "./timing.mjs";
import { writeBook } from "./book.mjs";

async function oneTimeline(transactions) {
  const app = new App();
  app.options.env = probeEnv(app.root);
  try {
    writeBook(app, transactions);
    await app.start();
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);
    await app.executeAsync(WAIT_DASHBOARD_PAINTED);
    // What follows the dashboard (the transaction list arriving) is part of the picture.
    await app.executeAsync("const done = arguments[0]; setTimeout(done, 3000);");
    const probe = await readProbe(app);
    const launched = launchedAtMs(app.root);
    const fromLaunch = (t) => Math.round(probe.timeOrigin + t - launched);
    const slowFrames = probe.after.filter(([, ms]) => ms > 30).map(([frame, ms]) => [fromLaunch(frame), Math.round(ms)]);
    console.log(JSON.stringify({ transactions, ...startFigures(probe, launched), slowFrames }));
  } finally {
    await app.stop();
    app.cleanUp();
  }
}

// Seconds since the machine started, as /proc gives a process's start (in clock ticks of 10 ms).
const uptime = () => Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
const TICKS_PER_SECOND = 100;

// When WebKit's network and web processes below `root` were started, in ms after `launchedUptime`.
function helperStarts(root, launchedUptime) {
  const starts = {};
  for (const pid of processTree(root)) {
    try {
      const comm = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const name = comm.startsWith("WebKitWebProces") ? "webProcess" : comm.startsWith("WebKitNetworkPr") ? "networkProcess" : null;
      if (!name || name in starts) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const ticks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
      starts[name] = (ticks / TICKS_PER_SECOND - launchedUptime) * 1000;
    } catch {
      // gone meanwhile
    }
  }
  return starts;
}

// One start of `binary` as a user starts it, in the home `root`, with the stages of its start.
async function programStart(binary, root, transactions) {
  const app = new App({ root });
  writeBook(app, transactions);
  const env = { ...app.environment(), TAVRINE_AUTOMATION_PRELOAD: PROBE_SCRIPT };
  const launchedUptime = uptime();
  const launched = Date.now();
  const child = spawn("setpriv", ["--pdeathsig", "KILL", "--", binary, "--automation"], { env, detached: true, stdio: ["ignore", "ignore", "pipe"] });
  try {
    const figures = startFigures(await probeFromStderr(child, binary), launched);
    return {
      stages: {
        ...helperStarts(child.pid, launchedUptime),
        documentStart: figures.documentStart,
        mainModuleRan: figures.marks.mainModuleRan,
        firstFrame: figures.firstFrame,
        layout: figures.marks.layout,
        dashboard: figures.marks.dashboard,
        painted: figures.painted,
      },
      renderer: chosenRenderer(child.pid),
    };
  } finally {
    const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // gone already
    }
    await exited;
  }
}

// One start of the floor in the home `root`, with the same stages where it has them.
async function floorStart(binary, root, renderer) {
  const launchedUptime = uptime();
  const line = await startFloor(binary, { ...floorHome(root), FLOOR_STAY_MS: "300", ...renderer }, (child) => helperStarts(child.pid, launchedUptime));
  const fromLaunch = (t) => t - line.launched;
  const page = (t) => line.page.timeOrigin + t - line.launched;
  return {
    stages: {
      ...line.measured,
      main: fromLaunch(line.main),
      committed: fromLaunch(line.committed),
      documentStart: page(line.page.t0),
      firstFrame: page(line.page.frame),
      painted: page(line.page.painted),
    },
  };
}

async function homes(rounds, transactions, binaries) {
  const floorDir = mkdtempSync(join(tmpdir(), "tavrine-floor-"));
  const kept = new Map();
  const keptHome = (kind) => {
    if (!kept.has(kind)) kept.set(kind, mkdtempSync(join(tmpdir(), `tavrine-timeline-${kind}-`)));
    return kept.get(kind);
  };
  const fresh = async (start) => {
    const root = mkdtempSync(join(tmpdir(), "tavrine-timeline-fresh-"));
    try {
      return await start(root);
    } finally {
      new App({ root }).cleanUp();
    }
  };
  const runs = new Map();
  const note = (kind, run) => {
    if (!runs.has(kind)) runs.set(kind, []);
    runs.get(kind).push(run);
  };
  const load = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];
  try {
    const floor = buildFloor(floorDir);
    let renderer = {};
    for (const [i, binary] of binaries.entries()) renderer = (await programStart(binary, keptHome(`build${i}`), transactions)).renderer;
    await floorStart(floor, keptHome("floor"), renderer);
    for (let round = 0; round < rounds; round += 1) {
      // Every other round the other way round, so that no kind always follows the same one.
      const order = round % 2 === 0 ? ["fresh", "kept"] : ["kept", "fresh"];
      for (const [i, binary] of binaries.entries()) {
        for (const how of order) {
          const start = (root) => programStart(binary, root, transactions);
          note(`build ${i} ${how}`, { ...(how === "fresh" ? await fresh(start) : await start(keptHome(`build${i}`))), load: load() });
        }
      }
      for (const how of order) {
        const start = (root) => floorStart(floor, root, renderer);
        note(`floor ${how}`, { ...(how === "fresh" ? await fresh(start) : await start(keptHome("floor"))), load: load() });
      }
      process.stderr.write(`[timeline] round ${round + 1} of ${rounds}, load ${load()}\n`);
    }
  } finally {
    kept.forEach((root) => new App({ root }).cleanUp());
    rmSync(floorDir, { recursive: true, force: true });
  }

  const stageNames = ["main", "networkProcess", "webProcess", "committed", "documentStart", "mainModuleRan", "firstFrame", "layout", "dashboard", "painted"];
  console.log(`${transactions} transactions, ${rounds} rounds; medians in ms from the launch; load ${[...runs.values()].flat().map((r) => r.load).join(" ")}`);
  binaries.forEach((binary, i) => console.log(`build ${i}: ${binary}`));
  console.log(`| start | ${stageNames.join(" | ")} |`);
  console.log(`|---|${stageNames.map(() => "---:").join("|")}|`);
  for (const [kind, list] of runs) {
    const cells = stageNames.map((name) => {
      const values = list.map((r) => r.stages[name]).filter((v) => typeof v === "number");
      return values.length ? median(values).toFixed(0) : "";
    });
    console.log(`| ${kind} | ${cells.join(" | ")} |`);
  }
  const painted = (kind) => runs.get(kind).map((r) => r.stages.painted);
  for (const how of ["fresh", "kept"]) {
    const base = painted(`floor ${how}`);
    binaries.forEach((_, i) => {
      const ratios = painted(`build ${i} ${how}`).map((p, round) => p / base[round]);
      console.log(`build ${i} ${how} ÷ the floor ${how}: ${median(ratios).toFixed(2)}x (per round ${ratios.map((x) => x.toFixed(2)).join(", ")})`);
    });
  }
  binaries.forEach((_, i) => {
    const extra = painted(`build ${i} fresh`).map((p, round) => p - painted(`build ${i} kept`)[round]);
    const floorExtra = painted("floor fresh").map((p, round) => p - painted("floor kept")[round]);
    console.log(`fresh home's extra, build ${i} / the floor: ${median(extra).toFixed(0)} / ${median(floorExtra).toFixed(0)} ms (per round ${extra.map((x, r) => `${x.toFixed(0)}/${floorExtra[r].toFixed(0)}`).join(", ")})`);
  });
}

const args = process.argv.slice(2);
if (args[0] === "--homes") {
  const [, rounds = "5", transactions = "0", ...binaries] = args;
  await homes(Number(rounds), Number(transactions), binaries.length ? binaries : [BINARY]);
} else {
  await oneTimeline(Number(args[0] ?? 100000));
}
