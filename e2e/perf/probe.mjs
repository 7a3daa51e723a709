// The start of the real program as the page saw it, from page-probe.js (injected at document start) and
// the launcher's time stamp: when the program was started, its first frame, the dashboard painted, and
// the longest stretch without a frame in between.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { REPO } from "../lib/app.mjs";
import { LONG } from "./timing.mjs";

export const PROBE_SCRIPT = resolve(join(REPO, "e2e/perf/page-probe.js"));

// What App needs in its environment for the probe and the launch time (options.env).
export function probeEnv(root) {
  return {
    TAVRINE_AUTOMATION_PRELOAD: PROBE_SCRIPT,
    TAVRINE_E2E_LAUNCHED_AT: join(root, "launched-at"),
  };
}

// Nanoseconds since the epoch, written by lib/launch-tavrine.sh just before the program is executed.
export const launchedAtMs = (root) => Number(readFileSync(join(root, "launched-at"), "utf8").trim()) / 1e6;

export const readProbe = (app) => app.execute("return window.__tavrineProbe;");

// The probe's figures a program launched with --automation (and TAVRINE_AUTOMATION_PRELOAD) writes to its
// standard error once its dashboard is painted; rejects after LONG, or when `child` ends first.
export function probeFromStderr(child, what) {
  return new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`no dashboard painted within ${LONG} ms`)), LONG);
    child.stderr.on("data", (chunk) => {
      out += chunk;
      const at = out.indexOf("tavrine-probe ");
      const end = at < 0 ? -1 : out.indexOf("\n", at);
      if (end < 0) return;
      clearTimeout(timer);
      resolve(JSON.parse(out.slice(at + "tavrine-probe ".length, end)));
    });
    child.once("exit", (code) => reject(new Error(`${what} ended (${code}) before its dashboard was painted`)));
  });
}

// Resolves once the dashboard is in the page with every card's data (no card busy) and a frame after it
// has been drawn.
export const WAIT_DASHBOARD_PAINTED = `
  const done = arguments[0];
  const complete = () => {
    const page = document.querySelector('[data-testid="dashboard-page"]');
    return page !== null && !page.matches('[aria-busy="true"]') && page.querySelector('[aria-busy="true"]') === null;
  };
  const check = () => (complete() ? requestAnimationFrame(() => done(true)) : requestAnimationFrame(check));
  check();`;

// The longest gap between frames in [from, to], and the frames around it; times in page milliseconds.
export function longestGap(frames, from, to) {
  let best = { gap: 0, start: from, end: from };
  for (let i = 1; i < frames.length; i++) {
    if (frames[i] < from) continue;
    if (frames[i - 1] > to) break;
    const gap = frames[i] - Math.max(frames[i - 1], from);
    if (gap > best.gap) best = { gap, start: frames[i - 1], end: frames[i] };
  }
  return best;
}

// The first frame at or after `t`, with the rendering work after it: when what was in the page at `t`
// was on screen.
export function paintedAfter(probe, t) {
  const index = probe.frames.findIndex((f) => f >= t);
  if (index < 0) return null;
  const at = probe.frames[index];
  const after = probe.after.find(([frame]) => frame === at);
  return at + (after ? after[1] : 0);
}

// Start-up figures of one run: milliseconds from the launch of the program.
export function startFigures(probe, launchedMs) {
  const fromLaunch = (t) => (t == null ? null : probe.timeOrigin + t - launchedMs);
  const complete = probe.marks.dashboardComplete ?? probe.marks.dashboard;
  const painted = paintedAfter(probe, complete);
  const firstFrame = probe.frames[0];
  const gap = longestGap(probe.frames, firstFrame, painted);
  const marks = {};
  for (const [name, t] of Object.entries(probe.marks)) marks[name] = Math.round(fromLaunch(t));
  return {
    painted: fromLaunch(painted),
    documentStart: fromLaunch(probe.t0),
    firstFrame: fromLaunch(firstFrame),
    longestGap: gap.gap,
    longestGapAt: [Math.round(fromLaunch(gap.start)), Math.round(fromLaunch(gap.end))],
    marks,
    parses: probe.parses.map(([start, dur, length]) => ({ at: Math.round(fromLaunch(start)), ms: Math.round(dur), mb: +(length / 1e6).toFixed(1) })),
    fetches: probe.fetches.map(([start, end, url]) => ({ at: Math.round(fromLaunch(start)), ms: end == null ? null : Math.round(end - start), url })),
    longTasks: probe.longTasks,
    calls: probe.calls.map(([sent, answered, cmd, length]) => ({ cmd, at: Math.round(fromLaunch(sent)), ms: answered == null ? null : Math.round(answered - sent), kb: Math.round(length / 1024) })),
    tasks: probe.tasks.map(([start, dur]) => [Math.round(fromLaunch(start)), Math.round(dur)]),
    modules: probe.modules,
    supported: probe.supported,
  };
}

// Resolves once the page has had a quiet second: every call answered and no stretch over 50 ms without a
// turn for a timer (the transaction list arriving after the start is such a stretch).
export const WAIT_PAGE_QUIET = `
  const done = arguments[0];
  const probe = window.__tavrineProbe;
  const check = () => {
    const now = performance.now();
    const busyUntil = probe.tasks.reduce((end, [start, ms]) => Math.max(end, start + ms), 0);
    const pending = probe.calls.some((c) => c[1] === null);
    if (!pending && now - busyUntil > 1000 && now - probe.t0 > 1000) return done(true);
    setTimeout(check, 100);
  };
  check();`;

