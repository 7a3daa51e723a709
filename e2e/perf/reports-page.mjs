// How soon the Reports page shows its first tab in the real window on the 100,000-transaction book from
// the benchmark generator. Not part of the test run; start it under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/reports-page.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine, built with its pages), TAVRINE_GENERATOR the
// generator (default build/bench/tavrine_generate_book). Times are taken inside the page with
// performance.now(), so the driver's own round trips are not counted.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { eventually, findByText, sql, tid } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";

const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));
const ROUNDS = Number(process.argv[2] ?? 3);
const LONG = 600000; // the start-up load of 100,000 rows can take minutes on a busy machine

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`;
const series = (values) => (values.length === 1 ? ms(values[0]) : `${values.map(ms).join(", ")} (median ${ms(median(values))})`);

const TIMED_CALL = `
  const [cmd, args, done] = arguments;
  const start = performance.now();
  window.__TAVRINE_IPC__.invoke(cmd, args).then(
    (value) => done({ elapsed: performance.now() - start, rows: Array.isArray(value) ? value.length : null }),
    (error) => done({ error: String(error) }));`;

async function timedCall(app, cmd, args) {
  const result = await app.executeAsync(TIMED_CALL, cmd, args);
  if (result.error) throw new Error(`${cmd}: ${result.error}`);
  return result;
}

// The program has answered everything the page asked for once a cheap call comes back at once twice
// in a row (commands run one after the other, so it waits behind anything still being made).
async function idle(app) {
  let quick = 0;
  await eventually("the page's own calls to finish", async () => {
    quick = (await timedCall(app, "get_app_settings", {})).elapsed < 200 ? quick + 1 : 0;
    return quick >= 2;
  }, LONG);
}

// Clicks the sidebar entry from inside the page and resolves with the time until the first tab has its
// figures: its table rows, or its empty message when the month has no expenses.
const OPEN_AND_TIME = `
  const [button, done] = arguments;
  const start = performance.now();
  const shown = () =>
    document.querySelector('${tid("spending-row")}') !== null || document.querySelector('${tid("report-empty")}') !== null;
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    done({ elapsed: performance.now() - start, rows: document.querySelectorAll('${tid("spending-row")}').length });
  });
  observer.observe(document.body, { childList: true, subtree: true });
  button.click();`;

// Clicks "All Time" and resolves with the time until the whole book's category rows are drawn.
const ALL_TIME_AND_TIME = `
  const [done] = arguments;
  const start = performance.now();
  const rows = () => document.querySelectorAll('${tid("spending-row")}').length;
  const observer = new MutationObserver(() => {
    if (rows() === 0) return;
    observer.disconnect();
    done({ elapsed: performance.now() - start, rows: rows() });
  });
  observer.observe(document.body, { childList: true, subtree: true });
  document.querySelector('${tid("reports-range-all_time")}').click();`;

async function main() {
  if (!existsSync(GENERATOR)) {
    throw new Error(`${GENERATOR} is missing: build it with cmake --build build --target tavrine_generate_book`);
  }
  const app = new App();
  try {
    mkdirSync(app.dataDir, { recursive: true });
    execFileSync(GENERATOR, [app.dbPath], { stdio: ["ignore", "ignore", "inherit"] });
    const [{ n: total }] = sql(app.dbPath, "SELECT count(*) AS n FROM transactions");

    await app.start();
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);

    const opened = [];
    const allTimeShown = [];
    let rows = 0;
    let allTimeRows = 0;
    for (let round = 0; round < ROUNDS; round += 1) {
      await app.driver.click(await findByText(app, "aside nav button", "Dashboard"));
      await app.find(tid("dashboard-page"), LONG);
      await idle(app);
      const reports = await findByText(app, "aside nav button", "Reports");
      const result = await app.executeAsync(OPEN_AND_TIME, elementRef(reports));
      opened.push(result.elapsed);
      rows = result.rows;
      await idle(app);
      const allTime = await app.executeAsync(ALL_TIME_AND_TIME);
      allTimeShown.push(allTime.elapsed);
      allTimeRows = allTime.rows;
    }
    await idle(app);
    const allTime = await timedCall(app, "get_category_spending_report", { filter: {} });
    const trend = await timedCall(app, "get_income_expense_trend", { filter: {} });

    console.log(`book: ${total} transactions over ten years`);
    console.log(`Reports page, click to the first tab's figures (${rows} category rows this month): ${series(opened)}`);
    console.log(`"All Time" on the first tab, click to its rows drawn (${allTimeRows} categories): ${series(allTimeShown)}`);
    console.log(`get_category_spending_report through the bridge, all time (${allTime.rows} rows): ${ms(allTime.elapsed)}`);
    console.log(`get_income_expense_trend through the bridge, all time (${trend.rows} months): ${ms(trend.elapsed)}`);
  } catch (error) {
    error.message += `\nits standard error:\n${app.stderrFile ? app.stderr().slice(-3000) : ""}`;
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
