// The floor of the architecture (floor.c: a GTK window with one web view painting a tiny page), built here
// with gcc for the measurements only, and started as a user starts a program.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { REPO } from "../lib/app.mjs";
import { LONG, processTree } from "./timing.mjs";

// The rendering variables the program set for itself, as its web process received them (the others of
// WebKit's variables there, such as the driver's inspector server, are the harness's): the floor is started
// with the same.
const RENDERING_VARIABLES = ["WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE"];

export function chosenRenderer(root) {
  const chosen = {};
  for (const pid of processTree(root)) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      for (const entry of readFileSync(`/proc/${pid}/environ`, "utf8").split("\0")) {
        const at = entry.indexOf("=");
        if (at > 0 && RENDERING_VARIABLES.includes(entry.slice(0, at))) chosen[entry.slice(0, at)] = entry.slice(at + 1);
      }
    } catch {
      // gone meanwhile
    }
  }
  return chosen;
}

// The floor's environment in the home `root`: its data, cache and configuration there, as the program's.
export function floorHome(root) {
  return { HOME: root, XDG_DATA_HOME: join(root, "data"), XDG_CACHE_HOME: join(root, "cache"), XDG_CONFIG_HOME: join(root, "config") };
}

// Compiles floor.c into `dir` (never installed); returns the binary.
export function buildFloor(dir) {
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"], { encoding: "utf8" })
    .trim().split(/\s+/);
  const binary = join(dir, "floor");
  execFileSync("gcc", ["-O2", "-o", binary, join(REPO, "e2e/perf/floor.c"), ...flags], { stdio: ["ignore", "ignore", "inherit"] });
  return binary;
}

// Starts the floor with `env` added to this process's environment. `whilePainted(child)` runs once it has
// painted, while it stays (FLOOR_STAY_MS in `env`); resolves to its line of times (see floor.c) with
// `launched`, the wall clock at the launch (the page's time origin is on the wall clock too), and what
// `whilePainted` returned. The floor has ended when this resolves.
export async function startFloor(binary, env, whilePainted = () => null) {
  const launched = Date.now();
  const child = spawn(binary, [], { env: { ...process.env, NO_AT_BRIDGE: "1", ...env }, stdio: ["ignore", "pipe", "ignore"] });
  const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
  try {
    const line = await new Promise((resolve, reject) => {
      let out = "";
      const timer = setTimeout(() => reject(new Error(`the floor painted nothing within ${LONG} ms`)), LONG);
      child.stdout.on("data", (chunk) => {
        out += chunk;
        const end = out.indexOf("\n");
        if (end < 0) return;
        clearTimeout(timer);
        resolve(JSON.parse(out.slice(0, end)));
      });
      child.once("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`the floor ended (${code}) before it painted`));
      });
    });
    return { ...line, launched, measured: whilePainted(child) };
  } finally {
    if (child.exitCode === null) child.kill("SIGTERM");
    await exited;
  }
}
