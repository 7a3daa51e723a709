// A large personal file must feel like an empty one. Starts the real program on a generated book of
// 100,000 transactions and on the same book without transactions, one after the other for each round,
// and measures in the real window what a user waits for:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/large-book.mjs [ROUNDS]
//
// TAVRINE_BINARY names the program (default build/tavrine), TAVRINE_GENERATOR the generator (default
// build/bench/tavrine_generate_book). Page times are taken in the page with performance.now(); memory is
// the resident size of the program and every process it started (the web views' processes).
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { clickCss, eventually, findByText, tid, waitGone } from "../lib/pages.mjs";
import { elementRef } from "../lib/webdriver.mjs";

const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));
const ROUNDS = Number(process.argv[2] ?? 3);
const LONG = 600000;

const step = (what) => process.stderr.write(`[perf] ${what}\n`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

// Quiet: a cheap call answers at once twice in a row (it would wait behind any reply still being made).
async function quiet(app) {
  let quick = 0;
  await eventually("the page's own calls to finish", async () => {
    quick = (await timedCall(app, "get_app_settings", {})).elapsed < 150 ? quick + 1 : 0;
    return quick >= 2;
  }, LONG);
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return all;
}

function residentMiB(root) {
  let kib = 0;
  for (const pid of processTree(root)) {
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (match) kib += Number(match[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kib / 1024;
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
  const app = new App();
  try {
    mkdirSync(app.dataDir, { recursive: true });
    execFileSync(GENERATOR, [app.dbPath, String(transactions)], { stdio: ["ignore", "ignore", "inherit"] });
    step(`start on ${transactions} transactions`);
    const started = performance.now();
    await app.start();
    step("started");
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);
    const dashboard = performance.now() - started;
    step("dashboard");
    await quiet(app);
    step("quiet");
    const quietAt = performance.now() - started;
    const memoryAfterStart = residentMiB(app.pid);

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
    return { dashboard, quietAt, memoryAfterStart, memoryAfterCreates, records, full, dbPath: app.dbPath };
  } finally {
    await app.stop();
    app.cleanUp();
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
  for (let round = 0; round < ROUNDS; round += 1) {
    empty.push(await oneRun(0));
    large.push(await oneRun(100000));
    const app = new App();
    mkdirSync(app.dataDir, { recursive: true });
    execFileSync(GENERATOR, [app.dbPath, "100000"], { stdio: ["ignore", "ignore", "inherit"] });
    shell.push(sqliteJson(app.dbPath));
    app.cleanUp();
  }
  const m = (runs, pick) => median(runs.map(pick));
  const row = (what, pickLarge, pickEmpty) => {
    const l = m(large, pickLarge);
    const e = m(empty, pickEmpty ?? pickLarge);
    console.log(`| ${what} | ${l.toFixed(0)} | ${e.toFixed(0)} | ${(l / e).toFixed(2)}x |`);
  };
  console.log(`rounds: ${ROUNDS}, medians; times in ms, memory in MiB`);
  console.log("| what | 100,000 rows | empty file | ratio |");
  console.log("|---|---|---|---|");
  row("start -> dashboard shown", (r) => r.dashboard);
  row("start -> quiet (no reply pending)", (r) => r.quietAt);
  row('"Record" -> the new row counted (median of 3 creates)', (r) => median(r.records.map((x) => x.drawn)));
  row('"Record" -> every re-load answered', (r) => median(r.records.map((x) => x.settled)));
  row("memory after start", (r) => r.memoryAfterStart);
  row("memory after three creates", (r) => r.memoryAfterCreates);
  const bridge = m(large, (r) => r.full.elapsed);
  const plain = median(shell);
  console.log(`| full get_transactions through the bridge vs sqlite3 -json | ${bridge.toFixed(0)} | ${plain.toFixed(0)} (sqlite3) | ${(bridge / plain).toFixed(2)}x |`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
