// How soon the Reports page draws each tab and range in the real window, on the 100,000-transaction book
// from the benchmark generator and on the same book without transactions, and whether the window keeps
// drawing frames meanwhile. Not part of the test run; start it under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/reports-page.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine, built with its pages; measure a Release build),
// TAVRINE_GENERATOR the generator (default build/bench/tavrine_generate_book). Each round starts the
// program once on each book and opens the page once the start is over (the transaction list in). On every tab, every range is clicked in turn; a click counts as drawn at the
// first frame in which every call it caused is answered, the tab shows no loading state and shows its rows
// or its empty message. page-probe.js (injected at document start) records the frames: the longest gap
// from the click to 1.6 s after the drawn frame covers the charts' animations.
//
// To compare builds at the same load, TAVRINE_COMPARE names them, "before=PATH,after=PATH" (any labels, any
// number): each round then runs every build in turn, one program at a time, each in a process of its own,
// and the tables come out per build with the load average (one minute) beside each round.
import { spawn } from "node:child_process";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { App } from "../lib/app.mjs";
import { findByText, tid } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";
import { WAIT_PAGE_QUIET, longestGap, probeEnv } from "./probe.mjs";
import { LONG, emptyAndLargeRounds, idle, median, timedCall } from "./timing.mjs";
import { ANIMATION_MS, CLICK_AND_TIME, EMPTY_STATES, TABS } from "./reports-click.mjs";
import { GENERATOR, writeBook } from "./book.mjs";

const ROUNDS = Number(process.argv[2] ?? 3);

// A tab opens on "This Month": it comes last, after "Custom", so that every click changes the range and the
// next tab opens on "This Month" again, as a fresh visit does.
const RANGES = ["last_month", "last_30_days", "last_90_days", "this_year", "all_time", "custom", "this_month"];

const step = (what) => process.stderr.write(`[perf] ${what}\n`);

async function clickAndTime(app, target, tab) {
  const result = await app.executeAsync(CLICK_AND_TIME, target, tab.container, tab.rows, EMPTY_STATES);
  const frames = await app.execute("return window.__tavrineProbe.frames.slice(-400);");
  const after = await app.execute(
    "const [t] = arguments; const a = window.__tavrineProbe.after.find(([f]) => f === t); return a ? a[1] : 0;",
    result.frame,
  );
  const gap = longestGap(frames, result.start, result.frame + ANIMATION_MS);
  return { drawn: result.frame + after - result.start, gap: gap.gap, rows: result.rowCount };
}

async function oneBook(transactions) {
  const app = new App();
  app.options.env = probeEnv(app.root);
  const figures = {};
  try {
    writeBook(app, transactions);
    step(`start on ${transactions} transactions`);
    await app.start();
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);
    await idle(app);
    await app.executeAsync(WAIT_PAGE_QUIET); // the transaction list has arrived behind the dashboard
    const reports = elementRef(await findByText(app, "aside nav button", "Reports"));
    figures["Reports page opened (spending, this month)"] = await clickAndTime(app, reports, TABS[0]);
    await idle(app);
    for (const tab of TABS) {
      if (tab !== TABS[0]) {
        figures[`${tab.id} (tab)`] = await clickAndTime(app, tid(`reports-tab-${tab.id}`), tab);
        await idle(app);
      }
      if (tab.id === "investments") continue;
      for (const range of RANGES) {
        figures[`${tab.id} / ${range}`] = await clickAndTime(app, tid(`reports-range-${range}`), tab);
        await idle(app);
      }
    }
    if (transactions > 0) {
      figures.bridgeSpending = await timedCall(app, "get_category_spending_report", { filter: {} });
      figures.bridgeTrend = await timedCall(app, "get_income_expense_trend", { filter: {} });
    }
    return figures;
  } catch (error) {
    error.message += `\nits standard error:\n${app.stderrFile ? app.stderr().slice(-3000) : ""}`;
    throw error;
  } finally {
    await app.stop();
    app.cleanUp();
  }
}

const load = () => loadavg()[0].toFixed(1);
const clock = () => new Date().toTimeString().slice(0, 5);

// The table of one build's rounds: medians of the drawn times, the largest gap of all rounds.
function report(empty, large, loads) {
  const m = (runs, key, pick) => median(runs.map((r) => pick(r[key])));
  console.log(`rounds: ${large.length}, medians; times in ms from the click to the frame that shows the content`);
  console.log(`load average (1 min) at the start and end of each round: ${loads.join("; ")}`);
  console.log("| tab / range | 100,000 rows | empty file | bound 2x empty + 100 | longest frame gap 100,000 / empty | gap per round 100,000 | rows drawn (100,000) |");
  console.log("|---|---:|---:|---:|---:|---:|---:|");
  let met = 0;
  let total = 0;
  for (const key of Object.keys(large[0]).filter((k) => !k.startsWith("bridge"))) {
    const l = m(large, key, (f) => f.drawn);
    const e = m(empty, key, (f) => f.drawn);
    const bound = 2 * e + 100;
    const gl = Math.max(...large.map((r) => r[key].gap));
    const ge = Math.max(...empty.map((r) => r[key].gap));
    const ok = l <= bound && gl <= 200 && ge <= 200;
    met += ok ? 1 : 0;
    total += 1;
    const perRound = large.map((r) => r[key].gap.toFixed(0)).join(" / ");
    console.log(`| ${key} | ${l.toFixed(0)} | ${e.toFixed(0)} | ${bound.toFixed(0)} | ${gl.toFixed(0)} / ${ge.toFixed(0)} | ${perRound} | ${large[0][key].rows} |${ok ? "" : " missed"}`);
  }
  console.log(`within the bound with no frame gap over 200 ms: ${met} of ${total}`);
  console.log(`get_category_spending_report through the bridge, all time: ${m(large, "bridgeSpending", (f) => f.elapsed).toFixed(0)} ms`);
  console.log(`get_income_expense_trend through the bridge, all time: ${m(large, "bridgeTrend", (f) => f.elapsed).toFixed(0)} ms`);
}

// One round of one build in a process of its own (the program's path is fixed when lib/app.mjs loads).
function roundOf(binary) {
  return new Promise((done, fail) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), "1"], {
      env: { ...process.env, TAVRINE_BINARY: binary, TAVRINE_COMPARE: "", REPORTS_ROUND_JSON: "1" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.once("error", fail);
    child.once("exit", (code) => {
      const line = out.split("\n").find((l) => l.startsWith("round "));
      if (code !== 0 || !line) fail(new Error(`${binary}: the round failed (exit ${code})`));
      else done(JSON.parse(line.slice("round ".length)));
    });
  });
}

async function main() {
  if (process.env.REPORTS_ROUND_JSON) {
    const { empty, large } = await emptyAndLargeRounds(GENERATOR, 1, oneBook);
    console.log(`round ${JSON.stringify({ empty: empty[0], large: large[0] })}`);
    return;
  }
  const builds = (process.env.TAVRINE_COMPARE ?? "").split(",").filter(Boolean).map((item) => {
    const at = item.indexOf("=");
    return { label: item.slice(0, at), binary: resolve(item.slice(at + 1)), empty: [], large: [], loads: [] };
  });
  if (builds.length === 0) {
    const loads = [];
    const { empty, large } = await emptyAndLargeRounds(GENERATOR, ROUNDS, oneBook, (round) => loads.push(`round ${round + 1} ended ${clock()}, ${load()}`));
    report(empty, large, loads);
    return;
  }
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const build of builds) {
      const start = `${clock()} ${load()}`;
      step(`round ${round + 1}: ${build.label}`);
      const { empty, large } = await roundOf(build.binary);
      build.empty.push(empty);
      build.large.push(large);
      build.loads.push(`${start} to ${clock()} ${load()}`);
    }
  }
  for (const build of builds) {
    console.log(`\n## ${build.label}: ${build.binary}`);
    report(build.empty, build.large, build.loads);
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
