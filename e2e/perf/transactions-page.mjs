// How the Transactions page behaves in the real window on a large personal file: ten years, 100,000
// transactions, from the benchmark generator. Not part of the test run; start it under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" node e2e/perf/transactions-page.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine, built with its pages), TAVRINE_GENERATOR the
// generator (default build/bench/tavrine_generate_book). Times are taken inside the page with
// performance.now(), so the driver's own round trips are not counted. The page's calls of
// get_transactions are timed by wrapping the bridge's invoke, which the store looks up at every call.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { eventually, findByText } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";

const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));
const ROUNDS = Number(process.argv[2] ?? 1);
const SEARCH = "pharmacy"; // a word of the generated notes: a few thousand of the 100,000 rows
const LONG = 600000; // a list of 100,000 rows can take minutes on a busy machine
const tid = (id) => `[data-testid="${id}"]`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`;
const series = (values) => (values.length === 1 ? ms(values[0]) : `${values.map(ms).join(", ")} (median ${ms(median(values))})`);

const WATCH_CALLS = `
  const bridge = window.__TAVRINE_IPC__;
  const invoke = bridge.invoke.bind(bridge);
  window.__tavrineCalls = [];
  bridge.invoke = (cmd, args) => {
    const call = { cmd, args, start: performance.now(), end: null, rows: null };
    if (cmd === "get_transactions") window.__tavrineCalls.push(call);
    const answer = invoke(cmd, args);
    Promise.resolve(answer).then((value) => {
      call.end = performance.now();
      call.rows = Array.isArray(value) ? value.length : null;
    }, () => { call.end = performance.now(); });
    return answer;
  };
  return window.__TAVRINE_IPC__.invoke !== invoke;`;

// The first get_transactions the page started after `since` with a search (or without), once answered.
async function pageCall(app, since, search) {
  const found = eventually(
    "the page's get_transactions",
    () =>
      app.execute(
        `const [since, search] = arguments;
         return window.__tavrineCalls.find((c) => c.start >= since && c.end !== null &&
           (c.args?.filter?.search_query ?? null) === search) ?? null;`,
        since,
        search,
      ),
    LONG,
  );
  return found.catch(async (error) => {
    error.message += `\n${await callLog(app)}`;
    throw error;
  });
}

// Every get_transactions the page made, in seconds since the page loaded: a record for a failed run.
async function callLog(app) {
  const calls = await app.execute("return window.__tavrineCalls;");
  return calls
    .map((c) => `  ${JSON.stringify(c.args?.filter ?? {})} ${(c.start / 1000).toFixed(1)} s -> ${c.end === null ? "pending" : `${(c.end / 1000).toFixed(1)} s, ${c.rows} rows`}`)
    .join("\n");
}

// Clicks a sidebar entry from inside the page; resolves with the click's time and the time until
// `css` first matches.
const CLICK_AND_TIME = `
  const [button, css, done] = arguments;
  const start = performance.now();
  const seen = () => document.querySelector(css) !== null;
  const observer = new MutationObserver(() => {
    if (!seen()) return;
    observer.disconnect();
    done({ start, elapsed: performance.now() - start });
  });
  observer.observe(document.body, { childList: true, subtree: true });
  button.click();
  if (seen()) { observer.disconnect(); done({ start, elapsed: 0 }); }`;

// The dashboard has its list once its recent-transactions card shows rows.
async function dashboardSettled(app) {
  await app.find(tid("dashboard-page"), LONG);
  await eventually(
    "the dashboard's recent transactions",
    () => app.execute(`return document.querySelectorAll('${tid("recent-transactions")} li').length > 0;`),
    LONG,
  );
}

async function openTransactions(app) {
  const button = await findByText(app, "aside nav button", "Transactions");
  const { start, elapsed } = await app.executeAsync(CLICK_AND_TIME, elementRef(button), tid("transaction-row"));
  // The page loads its own list a moment after it opens; that answer is what a user waits for.
  const load = await pageCall(app, start, null);
  return { firstRows: elapsed, ownLoad: load.end - load.start, rows: load.rows };
}

// Types the word through the driver; the page records its first key and the first change of the count.
async function search(app) {
  await app.execute(`
    const box = document.querySelector('${tid("filter-search")}');
    const mark = (window.__tavrinePerf = { firstKey: null, changed: null, before: document.querySelector('${tid("totals-count")}').innerText });
    box.addEventListener("keydown", () => { if (mark.firstKey === null) mark.firstKey = performance.now(); }, { once: true });
    new MutationObserver((_, observer) => {
      const now = document.querySelector('${tid("totals-count")}');
      if (now && now.innerText !== mark.before) { mark.changed = performance.now(); mark.after = now.innerText; observer.disconnect(); }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
  await app.type(tid("filter-search"), SEARCH, { clear: false });
  const mark = await eventually(
    "the filtered count",
    () => app.execute("return window.__tavrinePerf.changed !== null ? window.__tavrinePerf : null;"),
    LONG,
  );
  const load = await pageCall(app, mark.firstKey, SEARCH);
  return { shown: mark.changed - mark.firstKey, backEnd: load.end - load.start, before: mark.before, after: mark.after, rows: load.rows };
}

async function main() {
  if (!existsSync(GENERATOR)) {
    throw new Error(`${GENERATOR} is missing: build it with cmake --build build --target tavrine_generate_book`);
  }
  const app = new App();
  try {
    mkdirSync(app.dataDir, { recursive: true });
    let started = performance.now();
    execFileSync(GENERATOR, [app.dbPath], { stdio: ["ignore", "ignore", "inherit"] });
    const generated = performance.now() - started;

    started = performance.now();
    await app.start();
    if (!(await app.execute(WATCH_CALLS))) throw new Error("the bridge's invoke cannot be wrapped");
    await app.driver.setTimeouts({ script: LONG });
    await dashboardSettled(app);
    const startup = performance.now() - started;

    const opened = [];
    const searched = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      if (round > 0) {
        await app.driver.click(await findByText(app, "aside nav button", "Dashboard"));
        await dashboardSettled(app);
      }
      opened.push(await openTransactions(app));
      searched.push(await search(app));
    }

    const last = searched[searched.length - 1];
    console.log(`book: 100,000 transactions over ten years, generated in ${ms(generated)}`);
    console.log(`program start to a dashboard showing its recent transactions: ${ms(startup)}`);
    console.log(`Transactions page, click to first rows drawn: ${series(opened.map((o) => o.firstRows))}`);
    console.log(`Transactions page, its own get_transactions (${opened[0].rows} rows): ${series(opened.map((o) => o.ownLoad))}`);
    console.log(`search "${SEARCH}", first key to changed totals: ${series(searched.map((s) => s.shown))} (${last.before} -> ${last.after})`);
    console.log(`search "${SEARCH}", its get_transactions (${last.rows} rows): ${series(searched.map((s) => s.backEnd))}`);
    console.log(`every get_transactions of the page (seconds since it loaded):\n${await callLog(app)}`);
  } finally {
    await app.stop();
    app.cleanUp();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
