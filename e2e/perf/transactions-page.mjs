// How the Transactions page behaves in the real window on a large personal file (ten years, 100,000
// transactions, from the benchmark generator) against the same book without transactions, and whether the
// window keeps drawing frames meanwhile. Not part of the test run; start it under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/transactions-page.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine, built with its pages), TAVRINE_GENERATOR the
// generator (default build/bench/tavrine_generate_book). Each round starts the program once on each book.
// page-probe.js (injected at document start) records the frames; times are taken inside the page with
// performance.now(), so the driver's own round trips are not counted. What is timed:
// - the start: the longest stretch without a frame from the dashboard painted until ten seconds later, or
//   until the transaction list is in when that is later;
// - the page opened: from the click to the frame that shows its first rows (or its empty message);
// - a six-letter search typed, then cleared: from the first key to the first frame in which the list the
//   keys asked for (get_transaction_changes with that search, or with none) is answered and the page
//   shows the count of the rows the back end lists for it; another call answered meanwhile (the poll for
//   changes) does not end it, also where the page showed that count before the keys;
// - the whole list scrolled by five rows a frame, forty times: the time a step, and the slowest frame's
//   rendering work (rows handed on to other transactions or made anew show here as well as in a search);
// - the unfiltered list through the bridge, four calls one after the other, and a search every row
//   matches, two calls: from the call to its last row read, and to its answer (the command through the
//   dispatcher, its envelope back).
import { App } from "../lib/app.mjs";
import { findByText, tid } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";
import { WAIT_DASHBOARD_PAINTED, WAIT_PAGE_QUIET, longestGap, paintedAfter, probeEnv, readProbe } from "./probe.mjs";
import { LONG, emptyAndLargeRounds, idle, median, timedCall } from "./timing.mjs";
import { GENERATOR, writeBook } from "./book.mjs";

const ROUNDS = Number(process.argv[2] ?? 3);
const SEARCH = "doctor"; // a word of the generated notes: some thousands of the 100,000 rows
const EVERY_ROW = "%"; // a search that every row matches (by its account's name at least)
const AFTER_START_MS = 10000;
const BACKSPACE = "\uE003";

const step = (what) => process.stderr.write(`[perf] ${what}\n`);

// Clicks the element and resolves at the first frame that shows `css`.
const CLICK_AND_TIME = `
  const [button, css, done] = arguments;
  const start = performance.now();
  button.click();
  const check = () => {
    if (document.querySelector(css) === null) return requestAnimationFrame(check);
    done({ start, frame: performance.now() });
  };
  requestAnimationFrame(check);`;

// Marks the first key pressed in the search box, then resolves at the first frame in which the list for
// `query` ("" for none) asked since is answered and the page shows `count` rows.
const KEYS_AND_TIME = `
  const [query, count, done] = arguments;
  const probe = window.__tavrineProbe;
  const box = document.querySelector('[data-testid="filter-search"]');
  const mark = (window.__tavrineKeys = { firstKey: null, frame: null });
  let callsBefore = probe.calls.length;
  box.addEventListener("keydown", () => {
    if (mark.firstKey !== null) return;
    mark.firstKey = performance.now();
    callsBefore = probe.calls.length;
  });
  const asked = ([, answered, cmd, , args]) => {
    if (cmd !== "get_transaction_changes" || answered === null || args === null) return false;
    return (JSON.parse(args).filter?.search_query ?? "") === query;
  };
  const shows = () => {
    const shown = document.querySelector('[data-testid="totals-count"]');
    if (count === 0) return shown === null && document.querySelector('[data-testid="transactions-empty"]') !== null;
    return shown !== null && shown.innerText.trim().replace(/,/g, "") === count + " txns" && document.querySelector('[data-testid="transaction-row"]') !== null;
  };
  const check = () => {
    if (mark.firstKey !== null && probe.calls.slice(callsBefore).some(asked) && shows()) {
      mark.frame = performance.now();
      return;
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
  done(true);`;

async function keysAndTime(app, keys, query, count) {
  await app.executeAsync(KEYS_AND_TIME, query, count);
  await app.driver.sendKeys(await app.find(tid("filter-search")), keys);
  const mark = await app.executeAsync(`
    const done = arguments[0];
    const check = () => (window.__tavrineKeys.frame !== null ? done(window.__tavrineKeys) : setTimeout(check, 20));
    check();`);
  const probe = await readProbe(app);
  const painted = paintedAfter(probe, mark.frame) ?? mark.frame;
  step(`${query ? "typed" : "cleared"}: ${JSON.stringify(timeline(probe, mark.firstKey, painted))}`);
  return { drawn: painted - mark.firstKey, gap: longestGap(probe.frames, mark.firstKey, painted).gap };
}

// The list scrolled SCROLL_STEPS times by five rows, one step a frame: the time per step, and the slowest
// frame's rendering work after its callbacks.
const SCROLL_STEPS = 40;
const SCROLL_AND_TIME = `
  const [steps, done] = arguments;
  const box = document.querySelector('[data-testid="transactions-table"]');
  box.scrollTop = 0;
  let i = 0;
  let start = 0;
  const step = () => {
    if (i === 0) start = performance.now();
    if (i === steps) return done({ start, end: performance.now() });
    box.scrollTop += 5 * 72;
    i += 1;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

async function scrollAndTime(app) {
  const { start, end } = await app.executeAsync(SCROLL_AND_TIME, SCROLL_STEPS);
  const probe = await readProbe(app);
  const after = probe.after.filter(([t]) => t >= start && t <= end).map(([, d]) => d);
  return { perStep: (end - start) / SCROLL_STEPS, slowest: Math.max(0, ...after), gap: longestGap(probe.frames, start, end).gap };
}

// What happened in [from, to] (page times relative to `from`): the stretches over 100 ms without a frame,
// the long tasks, the large parses and the commands answered.
function timeline(probe, from, to) {
  const rel = (t) => Math.round(t - from);
  const inside = (t) => t >= from && t <= to;
  const gaps = [];
  for (let i = 1; i < probe.frames.length; i++) {
    if (probe.frames[i] < from || probe.frames[i - 1] > to) continue;
    if (probe.frames[i] - probe.frames[i - 1] > 100) gaps.push([rel(probe.frames[i - 1]), Math.round(probe.frames[i] - probe.frames[i - 1])]);
  }
  return {
    gaps,
    tasks: probe.tasks.filter(([t]) => inside(t)).map(([t, d]) => [rel(t), Math.round(d)]),
    parses: probe.parses.filter(([t]) => inside(t)).map(([t, d, n]) => [rel(t), Math.round(d), n]),
    calls: probe.calls.filter(([t]) => inside(t)).map(([t, a, cmd, n]) => [cmd, rel(t), a === null ? null : rel(a), n]),
    marks: Object.fromEntries(Object.entries(probe.marks).map(([k, t]) => [k, rel(t)])),
    frames: probe.frames.filter((t) => t >= from - 500 && t <= from + 2500).map(rel),
    allTasks: probe.tasks.filter(([t]) => t >= from - 3000).map(([t, d]) => [rel(t), Math.round(d)]),
    allCalls: probe.calls.filter(([t]) => t >= from - 3000).map(([t, a, cmd, n]) => [cmd, rel(t), a === null ? null : rel(a), n]),
    allParses: probe.parses.map(([t, d, n]) => [rel(t), Math.round(d), n]),
    slowFrames: probe.after.filter(([t, d]) => inside(t) && d > 50).map(([t, d]) => [rel(t), Math.round(d)]),
  };
}

// `times` calls of `cmd`, each once the program is idle: [to the last row read, to the answer] per call.
async function timedCalls(app, cmd, args, times) {
  const out = [];
  for (let i = 0; i < times; i++) {
    await idle(app);
    const before = (await readProbe(app)).calls.length;
    const { elapsed } = await timedCall(app, cmd, args);
    const call = (await readProbe(app)).calls.slice(before).find((c) => c[2] === cmd);
    out.push([Math.round(elapsed), Math.round(call[1] - call[0])]);
  }
  return out;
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
    await app.executeAsync(WAIT_DASHBOARD_PAINTED);
    await app.executeAsync(WAIT_PAGE_QUIET); // the transaction list has arrived behind the dashboard
    let probe = await readProbe(app);
    const painted = paintedAfter(probe, probe.marks.dashboardComplete ?? probe.marks.dashboard);
    const listCalls = probe.calls.filter((c) => c[2] === "get_transaction_changes" && c[1] !== null);
    const listIn = Math.max(painted, ...listCalls.map((c) => c[1]));
    const until = Math.max(painted + AFTER_START_MS, listIn + 100);
    await app.executeAsync("const [t, done] = arguments; const wait = () => (performance.now() > t ? done(true) : setTimeout(wait, 100)); wait();", until);
    probe = await readProbe(app);
    const gap = longestGap(probe.frames, painted, until);
    figures.start = { drawn: listIn - painted, gap: gap.gap, gapAt: Math.round(gap.start - painted) };
    step(`after the dashboard: ${JSON.stringify(timeline(probe, painted, until))}`);

    await idle(app);
    const button = elementRef(await findByText(app, "aside nav button", "Transactions"));
    const shown = transactions > 0 ? tid("transaction-row") : tid("transactions-empty");
    const opened = await app.executeAsync(CLICK_AND_TIME, button, shown);
    probe = await readProbe(app);
    const openedPainted = paintedAfter(probe, opened.frame) ?? opened.frame;
    figures.opened = { drawn: openedPainted - opened.start, gap: longestGap(probe.frames, opened.start, openedPainted).gap };
    await idle(app);
    await app.executeAsync(WAIT_PAGE_QUIET); // the page's own load after it opened

    const found = (await timedCall(app, "get_transactions", { filter: { search_query: SEARCH } })).rows;
    await idle(app);
    await app.executeAsync(WAIT_PAGE_QUIET);
    figures.typed = await keysAndTime(app, SEARCH, SEARCH, found);
    figures.typed.rows = found;
    await idle(app);
    await app.executeAsync(WAIT_PAGE_QUIET);
    figures.cleared = await keysAndTime(app, BACKSPACE.repeat(SEARCH.length), "", transactions);
    figures.cleared.rows = transactions;
    await idle(app);
    if (transactions > 0) {
      await app.executeAsync(WAIT_PAGE_QUIET);
      figures.scrolled = await scrollAndTime(app);
      await idle(app);
      figures.bridgeAll = await timedCalls(app, "get_transactions", { filter: {} }, 4);
      figures.bridgeSearch = await timedCall(app, "get_transactions", { filter: { search_query: SEARCH } });
      figures.bridgeEvery = await timedCalls(app, "get_transactions", { filter: { search_query: EVERY_ROW } }, 2);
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

async function main() {
  const { empty, large } = await emptyAndLargeRounds(GENERATOR, ROUNDS, oneBook, (round, e, l) => step(`round ${round + 1}: ${JSON.stringify({ empty: e, large: l })}`));
  const m = (runs, key, pick) => median(runs.map((r) => pick(r[key])));
  const worst = (runs, key) => Math.max(...runs.map((r) => r[key].gap));
  console.log(`rounds: ${ROUNDS}; times in ms, medians; the longest stretch without a frame is the largest of the rounds`);
  console.log("| step | 100,000 rows | empty file | bound 2x empty + 100 | longest stretch without a frame 100,000 / empty |");
  console.log("|---|---:|---:|---:|---:|");
  const start = m(large, "start", (f) => f.drawn);
  console.log(`| after the dashboard is painted (the list in after) | ${start.toFixed(0)} | ${m(empty, "start", (f) => f.drawn).toFixed(0)} | | ${worst(large, "start").toFixed(0)} / ${worst(empty, "start").toFixed(0)} |${worst(large, "start") > 200 ? " missed" : ""}`);
  for (const [key, what] of [["opened", "page opened, click to first rows"], ["typed", `search "${SEARCH}" typed (${large[0].typed.rows} rows)`], ["cleared", "search cleared (every row)"]]) {
    const l = m(large, key, (f) => f.drawn);
    const e = m(empty, key, (f) => f.drawn);
    const bound = 2 * e + 100;
    console.log(`| ${what} | ${l.toFixed(0)} | ${e.toFixed(0)} | ${bound.toFixed(0)} | ${worst(large, key).toFixed(0)} / ${worst(empty, key).toFixed(0)} |${l > bound ? " missed" : ""}`);
  }
  console.log(`scrolled by five rows a frame, ${SCROLL_STEPS} steps: ${m(large, "scrolled", (f) => f.perStep).toFixed(1)} ms a step, slowest frame's rendering ${m(large, "scrolled", (f) => f.slowest).toFixed(0)} ms (medians)`);
  const calls = large.flatMap((r) => r.bridgeAll);
  console.log(`get_transactions through the bridge, no filter: ${median(calls.map((c) => c[0])).toFixed(0)} ms, answered after ${median(calls.map((c) => c[1])).toFixed(0)} ms (medians; each call [last row, answer]: ${JSON.stringify(calls)})`);
  console.log(`get_transactions through the bridge, search "${SEARCH}": ${m(large, "bridgeSearch", (f) => f.elapsed).toFixed(0)} ms`);
  const every = large.flatMap((r) => r.bridgeEvery);
  console.log(`get_transactions through the bridge, search "${EVERY_ROW}" (every row): ${median(every.map((c) => c[0])).toFixed(0)} ms, answered after ${median(every.map((c) => c[1])).toFixed(0)} ms (medians; ${JSON.stringify(every)})`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
