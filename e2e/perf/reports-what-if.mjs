// Where the Reports page's long stretches go, one click at a time: starts the program on the large book,
// opens the page and a tab, clicks one range after another (default: the trend's "All Time", after "This
// Year"), each time in a fresh program unless CLICKS says more (a text the chart library has measured once
// it keeps, so the first click is the one a user meets). Not part of the test run; under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/reports-what-if.mjs [CLICKS] [TRANSACTIONS]
//
// TAVRINE_BINARY and TAVRINE_GENERATOR as for reports-page.mjs; WHATIF_TAB and WHATIF_RANGE pick the click.
// Per click, one line of JSON: drawn, the longest gap without a frame (from the click to 1.6 s after the
// drawn frame) and where it lies, the gaps over 30 ms, the stretches without a timer's turn, the React
// commits, and inside the longest gap every read that made the page lay itself out (reports-profile.js),
// summed by kind, and the chart store's actions. Compare builds by running it for each in turn.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { App, REPO } from "../lib/app.mjs";
import { tid } from "../lib/pages.mjs";
import { PROBE_SCRIPT, WAIT_PAGE_QUIET, longestGap, probeEnv } from "./probe.mjs";
import { LONG, idle } from "./timing.mjs";
import { ANIMATION_MS, CLICK_AND_TIME, EMPTY_STATES as EMPTIES, TABS } from "./reports-click.mjs";
import { writeBook } from "./book.mjs";

const CLICKS = Number(process.argv[2] ?? 1);
const TRANSACTIONS = Number(process.argv[3] ?? 100000);
const TAB = process.env.WHATIF_TAB ?? "income_expense";
const RANGE = process.env.WHATIF_RANGE ?? "all_time";
const CONTAINERS = Object.fromEntries(TABS.map((tab) => [tab.id, [tab.container, tab.rows]]));

const COLLECT = `
  const [a, b] = arguments;
  const P = window.__tavrineProbe;
  const Q = window.__reportsProfile;
  const inside = (t) => t >= a && t <= b;
  const out = {
    frames: P.frames.filter((t) => t >= a - 50 && t <= b),
    after: P.after.filter(([t]) => inside(t)),
    tasks: P.tasks.filter(([t]) => t >= a - 100 && t <= b),
    reads: Q.reads.filter(([, t]) => inside(t)),
    commits: Q.commits.filter(inside),
    actions: Q.actions.filter(([, t]) => inside(t)),
  };
  Q.reads.length = 0;
  Q.commits.length = 0;
  Q.actions.length = 0;
  return out;`;

async function main() {
  const app = new App();
  mkdirSync(app.root, { recursive: true });
  const preload = join(app.root, "probe-and-profile.js");
  writeFileSync(preload, readFileSync(PROBE_SCRIPT, "utf8") + "\n" + readFileSync(join(REPO, "e2e/perf/reports-profile.js"), "utf8"));
  app.options.env = { ...probeEnv(app.root), TAVRINE_AUTOMATION_PRELOAD: preload };
  try {
    writeBook(app, TRANSACTIONS);
    await app.start();
    await app.driver.setTimeouts({ script: LONG });
    await app.find(tid("dashboard-page"), LONG);
    await idle(app);
    await app.executeAsync(WAIT_PAGE_QUIET);
    await app.execute("[...document.querySelectorAll('aside nav button')].find((b) => b.textContent.trim() === 'Reports').click();");
    await app.find(tid("spending-tab"), LONG);
    await idle(app);
    const [container, rows] = CONTAINERS[TAB];
    const time = (css) => app.executeAsync(CLICK_AND_TIME, css, container, rows, EMPTIES);
    if (TAB !== "spending") {
      await time(tid(`reports-tab-${TAB}`));
      await idle(app);
    }
    for (let i = 0; i < CLICKS; i++) {
      await time(tid(`reports-range-${RANGE === "this_year" ? "last_month" : "this_year"}`));
      await idle(app);
      const load = loadavg()[0];
      const r = await time(tid(`reports-range-${RANGE}`));
      const p = await app.execute(COLLECT, r.start, r.frame + ANIMATION_MS);
      const gap = longestGap(p.frames, r.start, r.frame + ANIMATION_MS);
      const rel = (t) => Math.round(t - r.start);
      const reads = {};
      for (const [what, t, ms] of p.reads) {
        if (t < gap.start || t > gap.end) continue;
        reads[what] = reads[what] ?? [0, 0];
        reads[what][0] += 1;
        reads[what][1] += ms;
      }
      console.log(JSON.stringify({
        binary: process.env.TAVRINE_BINARY,
        load: +load.toFixed(1),
        drawn: Math.round(r.frame - r.start),
        gap: Math.round(gap.gap),
        gapAt: [rel(gap.start), rel(gap.end)],
        frameGaps: p.frames.map((t, j) => (j ? Math.round(t - p.frames[j - 1]) : 0)).filter((g) => g > 30),
        tasks: p.tasks.map(([t, ms]) => `${rel(t)}+${Math.round(ms)}`),
        commits: p.commits.map(rel),
        commitsInGap: p.commits.filter((t) => t >= gap.start && t <= gap.end).length,
        readsInGap: Object.fromEntries(Object.entries(reads).map(([k, [n, ms]]) => [k, `${n}x ${ms.toFixed(0)} ms`])),
        renderAfterGap: p.after.filter(([t]) => Math.abs(t - gap.end) < 2).map(([, ms]) => Math.round(ms)),
        actions: p.actions.map(([type, t]) => `${rel(t)} ${type}`),
      }));
      await idle(app);
    }
  } finally {
    await app.stop();
    app.cleanUp();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
