// How the Transactions page behaves in the real window on a large personal file: ten years, 100,000
// transactions, from the benchmark generator. Not part of the test run; start it under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/transactions-page.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine, built with its pages), TAVRINE_GENERATOR the
// generator (default build/bench/tavrine_generate_book). Times are taken inside the page with
// performance.now(), so the driver's own round trips are not counted.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { eventually, findByText, sql, tid, waitText } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";
import { LONG, idle, median, timedCall } from "./timing.mjs";

const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));
const ROUNDS = Number(process.argv[2] ?? 1);
const SEARCH = "pharmacy"; // a word of the generated notes: a few thousand of the 100,000 rows

const ms = (value) => `${Math.round(value)} ms`;
const series = (values) => (values.length === 1 ? ms(values[0]) : `${values.map(ms).join(", ")} (median ${ms(median(values))})`);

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
  const { elapsed } = await app.executeAsync(CLICK_AND_TIME, elementRef(button), tid("transaction-row"));
  return elapsed;
}

// Types the word through the driver; the page records its first key and the first change of the count.
// The page starts from the whole list, as it does after a fresh start.
async function search(app, total) {
  await waitText(app, tid("totals-count"), `${total} txns`, LONG);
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
  return { shown: mark.changed - mark.firstKey, before: mark.before, after: mark.after };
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
    const [{ n: total }] = sql(app.dbPath, "SELECT count(*) AS n FROM transactions");

    started = performance.now();
    await app.start();
    await app.driver.setTimeouts({ script: LONG });
    await dashboardSettled(app);
    const startup = performance.now() - started;

    const opened = [];
    const searched = [];
    const fullList = [];
    const searchList = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      if (round > 0) {
        // Back on the dashboard, which loads the whole list again; the next round starts once it has.
        await app.driver.click(await findByText(app, "aside nav button", "Dashboard"));
        await dashboardSettled(app);
        await idle(app);
      }
      opened.push(await openTransactions(app));
      searched.push(await search(app, total));
      // The two lists the page asks the back end for, each timed alone once the page is quiet.
      await idle(app);
      fullList.push(await timedCall(app, "get_transactions", { filter: {} }));
      searchList.push(await timedCall(app, "get_transactions", { filter: { search_query: SEARCH } }));
    }

    const last = searched[searched.length - 1];
    const elapsed = (calls) => calls.map((c) => c.elapsed);
    console.log(`book: ${total} transactions over ten years, generated in ${ms(generated)}`);
    console.log(`program start to a dashboard showing its recent transactions: ${ms(startup)}`);
    console.log(`Transactions page, click to first rows drawn: ${series(opened)}`);
    console.log(`search "${SEARCH}", first key to changed totals: ${series(searched.map((x) => x.shown))} (${last.before} -> ${last.after})`);
    console.log(`get_transactions through the bridge, no filter (${fullList[0].rows} rows): ${series(elapsed(fullList))}`);
    console.log(`get_transactions through the bridge, search "${SEARCH}" (${searchList[0].rows} rows): ${series(elapsed(searchList))}`);
  } catch (error) {
    const alive = (() => {
      try {
        process.kill(app.pid, 0);
        return true;
      } catch {
        return false;
      }
    })();
    error.message += `\nprogram ${alive ? "still running" : "gone"}; its standard error:\n${app.stderrFile ? app.stderr().slice(-3000) : ""}`;
    throw error;
  } finally {
    await app.stop();
    app.cleanUp();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
