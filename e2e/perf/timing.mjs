// What the measurements in this folder share: calls timed inside the page, waiting until the program is
// quiet, and medians.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { eventually } from "../lib/pages.mjs";

export const LONG = 600000; // a list of 100,000 rows can take minutes on a busy machine

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One call through the page's bridge, timed in the page: what the page waits for when it loads a list.
const TIMED_CALL = `
  const [cmd, args, done] = arguments;
  const start = performance.now();
  window.__TAVRINE_IPC__.invoke(cmd, args).then(
    (value) => done({ elapsed: performance.now() - start, rows: Array.isArray(value) ? value.length : null }),
    (error) => done({ error: String(error) }));`;

export async function timedCall(app, cmd, args) {
  const result = await app.executeAsync(TIMED_CALL, cmd, args);
  if (result.error) throw new Error(`${cmd}: ${result.error}`);
  return result;
}

// The program has answered everything the page asked for once a cheap call comes back at once twice in a
// row (commands run one after the other, so it waits behind any list still being made).
export async function idle(app, quickMs = 200) {
  let quick = 0;
  await eventually("the page's own calls to finish", async () => {
    quick = (await timedCall(app, "get_app_settings", {})).elapsed < quickMs ? quick + 1 : 0;
    return quick >= 2;
  }, LONG);
}

// Runs `oneBook` on the empty book and on the 100,000-transaction one, interleaved round by round, so that
// the two are compared at the same load; `onRound` is told each round's pair.
export async function emptyAndLargeRounds(generator, rounds, oneBook, onRound = () => {}) {
  if (!existsSync(generator)) {
    throw new Error(`${generator} is missing: build it with cmake --build build --target tavrine_generate_book`);
  }
  const large = [];
  const empty = [];
  for (let round = 0; round < rounds; round += 1) {
    empty.push(await oneBook(0));
    large.push(await oneBook(100000));
    onRound(round, empty.at(-1), large.at(-1));
  }
  return { empty, large };
}

// A process and every process below it, read from /proc: the program with the web view's processes.
export function processTree(root) {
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
