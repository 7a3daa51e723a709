// A large personal file must feel like an empty one, and start like a native program. Starts the real
// program on a generated book of 100,000 transactions and on the same book without transactions, and the
// floor of the architecture (floor.c: a GTK window with one web view painting a tiny page, built here with
// gcc for this measurement only), and the native GTK peer (peer.mjs) on 100,000 transactions and on none,
// one of each per round, and measures in the real window what a user waits for:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/large-book.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine; measure a Release build), TAVRINE_GENERATOR the
// generator (default build/bench/tavrine_generate_book). The peer needs two packages installed by hand for
// this measurement only (see peer.mjs); without them its rounds are skipped with a message.
//
// The start is timed from the launch of the program (the launcher's time stamp) to the first frame drawn
// after the dashboard shows with every card's data; page-probe.js, injected at document start, records the
// frames, so the longest stretch without a frame from the window's first frame to then (and to 10 s after)
// is known too. Each round also starts the program on both books once more without the driver, launched
// directly as the floor is (startAsAUser). Nothing sets a rendering variable: the program chooses for
// itself, and the floor runs once as a user starts it and once with what the program chose (read from its
// web process). Every kind of start keeps its home from one round to the next, as a user's does, after a first
// start in it that is not counted; the book alone is written afresh before each start. Each round also takes
// the first start of all, in a home made for it alone (WebKit then makes its website data), of the program
// on both books and of the floor. Other
// page times are taken in the page with performance.now(); memory is the resident size of the program and
// every process it started (the web views' processes), and its peak, each process's own peak summed, which
// the floor's is read beside (the floor stays a moment after its paint for it). The script files the page
// had asked for when the dashboard was painted are listed too: the first screen's module and nothing of
// the chart library.
import { execFileSync, spawn } from "node:child_process";
import { buildFloor, chosenRenderer, floorHome, startFloor } from "./floor.mjs";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { App, BINARY } from "../lib/app.mjs";
import { clickCss, findByText, tid, waitGone } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";
import { Peer, peerMissing } from "./peer.mjs";
import {
  PROBE_SCRIPT,
  WAIT_DASHBOARD_PAINTED,
  launchedAtMs,
  longestGap,
  probeEnv,
  probeFromStderr,
  readProbe,
  startFigures,
} from "./probe.mjs";
import { LONG, idle, median, processTree, timedCall } from "./timing.mjs";
import { writeBook } from "./book.mjs";

const ROUNDS = Number(process.argv[2] ?? 3);

const step = (what) => process.stderr.write(`[perf] ${what}\n`);

// Quiet: nothing pending, judged a little more strictly than the default.
const quiet = (app) => idle(app, 150);

// A figure of /proc/PID/status (VmRSS: resident now, VmHWM: the most it has been resident), summed over
// the program and every process it started.
function treeMiB(root, field) {
  let kib = 0;
  const pattern = new RegExp(`${field}:\\s+(\\d+) kB`);
  for (const pid of processTree(root)) {
    try {
      const match = pattern.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (match) kib += Number(match[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kib / 1024;
}

const residentMiB = (root) => treeMiB(root, "VmRSS");
const peakMiB = (root) => treeMiB(root, "VmHWM");

// Each kind of start (the program through the driver or as a user starts it, on either book, and the floor)
// keeps one home for the whole run, as a user's stays from one start to the next. WebKit makes its website
// data there at a first start (storage databases, slow to create on these disks: it added 0.5-2 s to some
// first starts and none to later ones), so every home is used once by a start that is not counted. Before
// each start only the book is written afresh, with no backup or snapshot of today: a first start of the day.
const homes = new Map();
const homeFor = (kind) => {
  if (!homes.has(kind)) homes.set(kind, mkdtempSync(join(tmpdir(), `tavrine-perf-${kind}-`)));
  return homes.get(kind);
};
// As App removes a test's folders, a desktop service's mount under a home included.
const removeHomes = () => homes.forEach((root) => new App({ root }).cleanUp());

// The floor's environment: its own home, kept like the program's, or one made for this start alone.
const keptFloorHome = (root = homeFor("floor")) => floorHome(root);

// How long the floor stays after its paint, for its memory to be read (it ends by itself then).
const FLOOR_STAY_MS = 1000;

// One start of the floor: milliseconds from its launch to its page's first painted frame, and the peak
// memory of it and its web view's processes, read while it stays after the paint.
async function startFloorOnce(binary, renderer, home = keptFloorHome()) {
  const line = await startFloor(binary, { ...home, FLOOR_STAY_MS: String(FLOOR_STAY_MS), ...renderer }, (child) => peakMiB(child.pid));
  return { painted: line.page.timeOrigin + line.page.painted - line.launched, peak: line.measured };
}

// One start of the program as a user starts it: launched directly, with no driver to set up a session
// and poll the page while it starts (the floor is started the same way). The probe is injected all the
// same and writes its figures to the console once the dashboard is painted; the web view writes the
// console to the program's standard error when a probe is given.
async function startAsAUser(transactions, root = homeFor(`user-${transactions}`)) {
  const app = new App({ root });
  let child = null;
  try {
    writeBook(app, transactions);
    const env = { ...app.environment(), TAVRINE_AUTOMATION_PRELOAD: PROBE_SCRIPT };
    const launched = Date.now(); // the wall clock, as in startFloor
    child = spawn("setpriv", ["--pdeathsig", "KILL", "--", BINARY, "--automation"], {
      env,
      detached: true,
      stdio: ["ignore", "ignore", "pipe"],
    });
    const probe = await probeFromStderr(child, "the program");
    return startFigures(probe, launched);
  } finally {
    if (child?.pid) {
      const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {
        // gone already
      }
      await exited;
    }
    // the home stays for the next start (removeHomes)
  }
}

// The first start of all: the program (or the floor) in a home made for this start alone, where WebKit makes
// its website data first, as on the day the program is installed. The home is removed afterwards.
async function firstStart(start) {
  const root = mkdtempSync(join(tmpdir(), "tavrine-perf-fresh-"));
  try {
    return await start(root);
  } finally {
    new App({ root }).cleanUp();
  }
}

// From the click on "Record" to the totals counting the new row, and to every re-load answered.
const RECORD_AND_TIME = `
  const [button, before, done] = arguments;
  const start = performance.now();
  const count = () => document.querySelector('[data-testid="totals-count"]')?.innerText ?? "none";
  const observer = new MutationObserver(() => {
    if (count() === before) return;
    observer.disconnect();
    done({ drawn: performance.now() - start, start });
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  button.click();`;

async function recordOne(app, note) {
  await clickCss(app, tid("transactions-add"));
  await app.find(tid("txn-form"), LONG);
  await clickCss(app, tid("txn-type-expense"));
  await app.type(tid("txn-amount"), "12.34");
  await app.type(tid("txn-note"), note);
  const before = await app.execute(`return document.querySelector('${tid("totals-count")}')?.innerText ?? "none";`);
  const save = await app.find(tid("txn-save"));
  const { drawn, start } = await app.executeAsync(RECORD_AND_TIME, elementRef(save), before);
  await waitGone(app, tid("txn-form"), LONG);
  await quiet(app);
  const settled = (await app.execute("return performance.now();")) - start;
  return { drawn, settled };
}

async function oneRun(transactions) {
  const app = new App({ root: homeFor(`driver-${transactions}`) });
  app.options.env = probeEnv(app.root);
  try {
    writeBook(app, transactions);
    step(`start on ${transactions} transactions`);
    const started = performance.now();
    await app.start();
    step("started");
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);
    const dashboard = performance.now() - started;
    await app.executeAsync(WAIT_DASHBOARD_PAINTED);
    const start = startFigures(await readProbe(app), launchedAtMs(app.root));
    step(`dashboard painted ${start.painted.toFixed(0)} ms after the launch; longest frame gap ${start.longestGap.toFixed(0)} ms`);
    if (process.env.TAVRINE_PERF_DETAIL) console.error(JSON.stringify({ transactions, ...start }));
    const renderer = chosenRenderer(app.pid);
    // The 10 s after the dashboard painted, frames only (the list arriving is in it).
    await app.executeAsync("const done = arguments[0]; setTimeout(done, 10000);");
    const later = await readProbe(app);
    const complete = later.marks.dashboardComplete ?? later.marks.dashboard;
    const gapAfter = longestGap(later.frames, later.frames[0], complete + 10000).gap;
    await quiet(app);
    step("quiet");
    const quietAt = performance.now() - started;
    const memoryAfterStart = residentMiB(app.pid);
    const peakAfterStart = peakMiB(app.pid);

    await app.driver.click(await findByText(app, "aside nav button", "Transactions"));
    await app.find(tid("transactions-add"), LONG);
    await quiet(app);
    const records = [];
    for (let i = 0; i < 3; i += 1) {
      step(`record ${i}`);
      records.push(await recordOne(app, `perf note ${i}`));
    }
    const memoryAfterCreates = residentMiB(app.pid);
    const full = transactions > 0 ? await timedCall(app, "get_transactions", { filter: {} }) : null;
    return { dashboard, start, gapAfter, renderer, quietAt, memoryAfterStart, peakAfterStart, memoryAfterCreates, records, full, dbPath: app.dbPath };
  } finally {
    await app.stop();
    // the home stays for the next start (removeHomes)
  }
}

function sqliteJson(dbPath) {
  // The same rows as the list, written by the sqlite3 shell.
  const query =
    "SELECT t.*, a.name AS account_name, a.currency AS account_currency, c.name AS category_name, c.icon, c.color," +
    " ta.name AS transfer_to_account_name, ta.currency AS transfer_to_account_currency FROM transactions t" +
    " JOIN accounts a ON a.id = t.account_id LEFT JOIN accounts ta ON ta.id = t.transfer_to_account_id" +
    " LEFT JOIN categories c ON c.id = t.category_id ORDER BY t.txn_date DESC, t.id DESC";
  const start = performance.now();
  execFileSync("sqlite3", ["-json", dbPath, query], { maxBuffer: 1 << 30, stdio: ["ignore", "ignore", "inherit"] });
  return performance.now() - start;
}

async function main() {
  const large = [];
  const empty = [];
  const shell = [];
  const peerLarge = [];
  const peerEmpty = [];
  const missing = peerMissing();
  if (missing) console.log(`The native GTK peer is skipped: ${missing}`);
  const peer = missing ? null : new Peer();
  const floorDir = mkdtempSync(join(tmpdir(), "tavrine-floor-"));
  const floor = buildFloor(floorDir);
  const floorSame = [];
  const floorDefault = [];
  const userEmpty = [];
  const userLarge = [];
  const freshEmpty = [];
  const freshLarge = [];
  const freshFloor = [];
  step("a first start in every home, not counted");
  await oneRun(0);
  await oneRun(100000);
  await startAsAUser(0);
  await startAsAUser(100000);
  await startFloorOnce(floor, {});
  for (let round = 0; round < ROUNDS; round += 1) {
    empty.push(await oneRun(0));
    large.push(await oneRun(100000));
    step("the program as a user starts it, on an empty file and on 100000 transactions");
    userEmpty.push(await startAsAUser(0));
    userLarge.push(await startAsAUser(100000));
    step(`the floor with the program's renderer ${JSON.stringify(large.at(-1).renderer)}`);
    floorSame.push(await startFloorOnce(floor, large.at(-1).renderer));
    step("the floor as a user starts it");
    floorDefault.push(await startFloorOnce(floor, {}));
    step("first starts in fresh homes: the program on an empty file and on 100000 transactions, the floor");
    freshEmpty.push(await firstStart((root) => startAsAUser(0, root)));
    freshLarge.push(await firstStart((root) => startAsAUser(100000, root)));
    freshFloor.push(await firstStart((root) => startFloorOnce(floor, large.at(-1).renderer, floorHome(root))));
    if (peer) {
      step("the native GTK peer on 100000 transactions");
      peerLarge.push(peer.start(100000));
      step("the native GTK peer on an empty file");
      peerEmpty.push(peer.start(0));
    }
    const app = new App();
    writeBook(app, "100000");
    shell.push(sqliteJson(app.dbPath));
    app.cleanUp();
  }
  const m = (runs, pick) => median(runs.map(pick));
  const row = (what, pickLarge, pickEmpty) => {
    const l = m(large, pickLarge);
    const e = m(empty, pickEmpty ?? pickLarge);
    console.log(`| ${what} | ${l.toFixed(0)} | ${e.toFixed(0)} | ${(l / e).toFixed(2)}x |`);
  };
  peer?.cleanUp();
  rmSync(floorDir, { recursive: true, force: true });
  removeHomes();
  console.log(`rounds: ${ROUNDS}, medians; times in ms, memory in MiB`);
  const startOf = (r) => r.start.painted;
  const ratios = (runs, base) => runs.map((r, i) => startOf(r) / base[i].painted);
  console.log(`renderer the program chose: ${JSON.stringify(large[0].renderer)}`);
  console.log("| start -> painted | Tavrine 100k | Tavrine empty | floor (same renderer) | floor (WebKit default) | 100k / floor | empty / floor |");
  console.log("|---|---|---|---|---|---|---|");
  console.log(`| median | ${m(large, startOf).toFixed(0)} | ${m(empty, startOf).toFixed(0)} | ${m(floorSame, (r) => r.painted).toFixed(0)} |` +
    ` ${m(floorDefault, (r) => r.painted).toFixed(0)} | ${median(ratios(large, floorSame)).toFixed(2)}x | ${median(ratios(empty, floorSame)).toFixed(2)}x |`);
  console.log(`per round, 100k / empty against the floor: ${large.map((r, i) => `${ratios(large, floorSame)[i].toFixed(2)}/${ratios(empty, floorSame)[i].toFixed(2)}`).join(", ")}`);
  const painted = (r) => r.painted;
  const userRatios = (runs) => runs.map((r, i) => r.painted / floorSame[i].painted);
  console.log(`| as a user starts it (no driver) | ${m(userLarge, painted).toFixed(0)} | ${m(userEmpty, painted).toFixed(0)} | | |` +
    ` ${median(userRatios(userLarge)).toFixed(2)}x | ${median(userRatios(userEmpty)).toFixed(2)}x |`);
  console.log(`per round, as a user starts it, 100k / empty against the floor: ${userLarge.map((r, i) => `${userRatios(userLarge)[i].toFixed(2)}/${userRatios(userEmpty)[i].toFixed(2)}`).join(", ")}`);
  console.log(`as a user starts it, longest frame gap first frame -> dashboard painted, 100k / empty: ${m(userLarge, (r) => r.longestGap).toFixed(0)} / ${m(userEmpty, (r) => r.longestGap).toFixed(0)}; document start ${m(userLarge, (r) => r.documentStart).toFixed(0)} / ${m(userEmpty, (r) => r.documentStart).toFixed(0)}`);
  const freshRatios = (runs) => runs.map((r, i) => r.painted / freshFloor[i].painted);
  console.log(`| first start in a fresh home (as a user starts it; the floor in a fresh home ${m(freshFloor, painted).toFixed(0)}) | ${m(freshLarge, painted).toFixed(0)} | ${m(freshEmpty, painted).toFixed(0)} | | |` +
    ` ${median(freshRatios(freshLarge)).toFixed(2)}x | ${median(freshRatios(freshEmpty)).toFixed(2)}x |`);
  console.log(`per round, first start in a fresh home, 100k / empty against the floor's first start: ${freshLarge.map((r, i) => `${freshRatios(freshLarge)[i].toFixed(2)}/${freshRatios(freshEmpty)[i].toFixed(2)}`).join(", ")}` +
    `; the floor's first starts ${freshFloor.map((r) => r.painted.toFixed(0)).join(", ")}`);
  const peakRatios = (runs) => runs.map((r, i) => r.peakAfterStart / floorSame[i].peak);
  const peakLine = (what, runs) =>
    `peak memory after start, ${what} / floor (same renderer): ${m(runs, (r) => r.peakAfterStart).toFixed(0)} / ${m(floorSame, (r) => r.peak).toFixed(0)} MiB,` +
    ` ${median(peakRatios(runs)).toFixed(2)}x (per round ${peakRatios(runs).map((x) => x.toFixed(2)).join(", ")})`;
  console.log(`${peakLine("100k", large)}; ${peakLine("empty", empty)}; floor as a user starts it ${m(floorDefault, (r) => r.peak).toFixed(0)} MiB`);
  console.log(`modules the page had asked for when the dashboard was painted (empty file, first round): ${(empty[0].start.modules ?? []).join(", ")}`);
  console.log(`the floor's start per round, same renderer / WebKit default: ${floorSame.map((r, i) => `${r.painted.toFixed(0)}/${floorDefault[i].painted.toFixed(0)}`).join(", ")}`);
  console.log("");
  if (peer) {
    const tl = m(large, startOf);
    const te = m(empty, startOf);
    const pl = median(peerLarge.map((r) => r.ready));
    const pe = median(peerEmpty.map((r) => r.ready));
    console.log("| start -> dashboard painted | 100,000 rows | empty file |");
    console.log("|---|---|---|");
    console.log(`| Tavrine | ${tl.toFixed(0)} | ${te.toFixed(0)} |`);
    console.log(`| the native GTK peer (main window showing the file) | ${pl.toFixed(0)} | ${pe.toFixed(0)} |`);
    console.log(`| ratio to the peer on 100,000 rows | ${(tl / pl).toFixed(2)}x | ${(te / pl).toFixed(2)}x |`);
    console.log(`| ratio to the peer on the same file | ${(tl / pl).toFixed(2)}x | ${(te / pe).toFixed(2)}x |`);
    const perPeer = (runs) => median(runs.map((r, i) => startOf(r) / peerLarge[i].ready));
    console.log(`median of per-round ratios to the peer on 100,000: ${perPeer(large).toFixed(2)}x (100k), ${perPeer(empty).toFixed(2)}x (empty)`);
    const perRound = large.map((r, i) => `${(startOf(r) / peerLarge[i].ready).toFixed(2)}/${(startOf(empty[i]) / peerLarge[i].ready).toFixed(2)}`);
    console.log(`per round, 100,000 rows / empty file against the peer on 100,000: ${perRound.join(", ")}`);
    console.log("");
  }
  console.log("| what | 100,000 rows | empty file | ratio |");
  console.log("|---|---|---|---|");
  row("start -> dashboard painted (from the launch)", startOf);
  row("longest frame gap, first frame -> dashboard painted", (r) => r.start.longestGap);
  row("longest frame gap, first frame -> 10 s after the dashboard", (r) => r.gapAfter);
  row("start -> dashboard shown (from the driver's start, as before)", (r) => r.dashboard);
  row("start -> quiet (no reply pending)", (r) => r.quietAt);
  row('"Record" -> the new row counted (median of 3 creates)', (r) => median(r.records.map((x) => x.drawn)));
  row('"Record" -> every re-load answered', (r) => median(r.records.map((x) => x.settled)));
  row("memory after start", (r) => r.memoryAfterStart);
  row("peak memory after start (each process's peak, summed)", (r) => r.peakAfterStart);
  row("memory after three creates", (r) => r.memoryAfterCreates);
  const bridge = m(large, (r) => r.full.elapsed);
  const plain = median(shell);
  console.log(`| full get_transactions through the bridge vs sqlite3 -json | ${bridge.toFixed(0)} | ${plain.toFixed(0)} (sqlite3) | ${(bridge / plain).toFixed(2)}x |`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
