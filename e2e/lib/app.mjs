// Starts the real program under WebKitWebDriver, each test with folders of its own, and drives it.
//
//   import { appTest } from "./lib/app.mjs";
//   appTest("adds an account", {}, async (app) => {
//     await app.invoke("create_account", { payload: { ... } });
//     await app.click("button[data-testid=save]");
//   });
//
// Each test file (one process) gets a virtual X server and a session bus of its own, started with its
// first program, so that files can run side by side; a display given in DISPLAY is used instead (the
// measurements in perf/ run under xvfb-run). The program is build/tavrine unless TAVRINE_BINARY names
// another one.
import { after, test } from "node:test";
import { spawn, spawnSync } from "node:child_process";
import {
  mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, rmSync, chmodSync, openSync, closeSync,
} from "node:fs";
import { createServer } from "node:net";
import { randomBytes } from "node:crypto";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { WebDriver } from "./webdriver.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
export const REPO = resolve(HERE, "../..");
export const BINARY = resolve(process.env.TAVRINE_BINARY ?? join(REPO, "build/tavrine"));
export const ARTIFACTS = join(REPO, "e2e/artifacts");
const LAUNCHER = join(HERE, "launch-tavrine.sh");

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function until(what, timeoutMs, probe) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}${last ? ` (${last.message})` : ""}`);
}

export const processAlive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// The process groups of drivers (with their programs) that are running. Whatever ends this test
// process ends them too: a normal exit, or the signal that e2e/run.sh's time limit sends.
const liveGroups = new Set();
function signalGroup(groupId, signal) {
  try {
    process.kill(-groupId, signal);
  } catch {
    // ended already
  }
}
const killGroup = (groupId) => signalGroup(groupId, "SIGKILL");
process.on("exit", () => liveGroups.forEach(killGroup));
for (const [signal, number] of [["SIGTERM", 15], ["SIGINT", 2], ["SIGHUP", 1]]) {
  process.once(signal, () => {
    liveGroups.forEach(killGroup);
    process.exit(128 + number);
  });
}

// The file's own display: Xvfb on the first free display number (it names it on a pipe), with a cookie
// of its own, and a session bus. Both are ended with this process: on its exit, and by a parent-death
// signal (setpriv) should it be killed outright. SIGTERM lets Xvfb remove its lock and socket.
// 1920 x 1080 leaves room to centre the 1280 x 840 window.
const displayProcesses = [];
process.on("exit", () => displayProcesses.forEach((child) => signalGroup(child.pid, "SIGTERM")));
let displayReady = null;

// Starts `command` with fd 3 a pipe on which it names what it started (the first line), and returns
// that line. The child holds no handle that keeps this process alive; its stderr goes to `log`.
async function startDaemon(command, args, log, env = process.env, timeoutMs = 30000) {
  const logFd = openSync(log, "a");
  // A process group of its own: what the bus starts on demand is ended with it.
  const child = spawn("setpriv", ["--pdeathsig", "TERM", "--", command, ...args], {
    env,
    detached: true,
    stdio: ["ignore", "ignore", logFd, "pipe"],
  });
  closeSync(logFd);
  displayProcesses.push(child);
  child.unref();
  const pipe = child.stdio[3];
  try {
    return await new Promise((done, fail) => {
      let text = "";
      const timer = setTimeout(() => fail(new Error(`${command} did not start within ${timeoutMs} ms`)), timeoutMs);
      child.once("exit", (code, signal) => fail(new Error(`${command} ended (${signal ?? code})`)));
      pipe.on("data", (chunk) => {
        text += chunk;
        const line = /^(.+)\n/.exec(text)?.[1];
        if (line) {
          clearTimeout(timer);
          done(line);
        }
      });
    });
  } catch (error) {
    error.message += `: ${readFileSync(log, "utf8").trim().slice(-1000)}`;
    throw error;
  } finally {
    child.removeAllListeners("exit");
    pipe.destroy();
  }
}

// An X authority file holding one cookie for any display (family "wild", no address, no number).
function writeAuthority(file, cookie) {
  const field = (bytes) => {
    const length = Buffer.alloc(2);
    length.writeUInt16BE(bytes.length);
    return Buffer.concat([length, bytes]);
  };
  const wild = Buffer.from([0xff, 0xff]);
  const none = Buffer.alloc(0);
  writeFileSync(file, Buffer.concat([wild, field(none), field(none), field(Buffer.from("MIT-MAGIC-COOKIE-1")), field(cookie)]), {
    mode: 0o600,
  });
}

async function startDisplay() {
  const folder = mkdtempSync(join(tmpdir(), "tavrine-e2e-display-"));
  process.on("exit", () => {
    try {
      rmSync(folder, { recursive: true, force: true });
    } catch {
      // a portal's file system not yet unmounted: the folder stays behind
    }
  });
  const authority = join(folder, "Xauthority");
  writeAuthority(authority, randomBytes(16));
  const number = await startDaemon(
    "Xvfb",
    ["-displayfd", "3", "-auth", authority, "-nolisten", "tcp", "-screen", "0", "1920x1080x24"],
    join(folder, "xvfb.log"),
  );
  process.env.DISPLAY = `:${number}`;
  process.env.XAUTHORITY = authority;
  delete process.env.WAYLAND_DISPLAY;
  // The services the bus starts (the desktop portals) get a runtime folder of their own, so that the
  // buses of files running side by side do not share one.
  const runtime = join(folder, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  process.env.DBUS_SESSION_BUS_ADDRESS = await startDaemon(
    "dbus-daemon",
    ["--session", "--nofork", "--nopidfile", "--print-address=3"],
    join(folder, "dbus.log"),
    { ...process.env, XDG_RUNTIME_DIR: runtime },
  );
}

// The processes of this file's display (Xvfb, the session bus), for the harness's own test.
export const displayProcessIds = () => displayProcesses.map((child) => child.pid);

// The display the programs of this test file use; started once, with the first program.
export function ensureDisplay() {
  if (process.env.DISPLAY && !displayReady) displayReady = Promise.resolve();
  displayReady ??= startDisplay();
  return displayReady;
}

// Processes of a process group besides its leader (the program and the web view's helper processes).
export function groupMembers(groupId) {
  const members = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === groupId) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (fields[0] !== "Z" && Number(fields[2]) === groupId) members.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return members;
}

// See App.screenshot: a dot that changes every 30 ms, so that the page keeps painting.
const KEEP_PAINTING = `
  if (window.__e2eKeepPainting) return true;
  const dot = document.createElement("div");
  dot.setAttribute("aria-hidden", "true");
  dot.style.cssText = "position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  document.documentElement.appendChild(dot);
  let on = false;
  const timer = setInterval(() => {
    on = !on;
    dot.style.backgroundColor = on ? "rgba(0,0,0,0.01)" : "transparent";
  }, 30);
  window.__e2eKeepPainting = () => { clearInterval(timer); dot.remove(); delete window.__e2eKeepPainting; };
  return true;`;
const STOP_PAINTING = "window.__e2eKeepPainting?.(); return true;";

// The program rejected a call: `message` is its error text, unchanged.
export class InvokeError extends Error {}

export class App {
  // options.env: extra environment (wins over the defaults, e.g. XDG_DATA_HOME);
  // options.fakes: { name: shell script body } programs put first on PATH (e.g. a recording xdg-open).
  constructor(options = {}) {
    this.options = options;
    this.root = options.root ?? mkdtempSync(join(tmpdir(), "tavrine-e2e-"));
    this.home = join(this.root, "home");
    this.dataHome = join(this.root, "data");
    this.bin = join(this.root, "bin");
    this.launches = 0;
    mkdirSync(this.home, { recursive: true });
    mkdirSync(this.bin, { recursive: true });
    for (const [name, body] of Object.entries(options.fakes ?? {})) this.addFake(name, body);
  }

  // The program's data folder as the program computes it (com.tavrine.desktop in XDG_DATA_HOME).
  get dataDir() {
    return join(this.environment().XDG_DATA_HOME, "com.tavrine.desktop");
  }
  get dbPath() {
    return join(this.dataDir, "tavrine.db");
  }

  addFake(name, body) {
    const file = join(this.bin, name);
    writeFileSync(file, body.startsWith("#!") ? body : `#!/bin/sh\n${body}\n`);
    chmodSync(file, 0o755);
  }

  environment() {
    const env = { ...process.env };
    delete env.XDG_CONFIG_HOME;
    delete env.XDG_CACHE_HOME;
    delete env.XDG_STATE_HOME;
    return {
      ...env,
      HOME: this.home,
      XDG_DATA_HOME: this.dataHome,
      XDG_CONFIG_HOME: join(this.home, ".config"),
      XDG_CACHE_HOME: join(this.home, ".cache"),
      PATH: `${this.bin}:${process.env.PATH ?? "/usr/bin:/bin"}`,
      NO_AT_BRIDGE: "1",
      ...(this.options.env ?? {}),
    };
  }

  async start() {
    if (!existsSync(BINARY)) throw new Error(`${BINARY} is missing: build the program first`);
    await ensureDisplay();
    this.launches += 1;
    this.stderrFile = join(this.root, `stderr-${this.launches}.log`);
    this.pidFile = join(this.root, `pid-${this.launches}`);
    writeFileSync(this.stderrFile, "");
    const port = await freePort();
    const env = {
      ...this.environment(),
      TAVRINE_E2E_BINARY: BINARY,
      TAVRINE_E2E_STDERR: this.stderrFile,
      TAVRINE_E2E_PIDFILE: this.pidFile,
    };
    // A process group of its own, so that stopping ends the driver, the program and its web processes.
    // setpriv: a test process killed outright takes the driver with it (and the program loses its display).
    this.driverProcess = spawn("setpriv", ["--pdeathsig", "KILL", "--", "WebKitWebDriver", `--port=${port}`], {
      env,
      detached: true,
      stdio: ["ignore", "ignore", "pipe"],
    });
    const group = this.driverProcess.pid;
    liveGroups.add(group);
    this.driverProcess.once("exit", () => liveGroups.delete(group));
    this.driverLog = "";
    this.driverProcess.stderr.on("data", (chunk) => (this.driverLog += chunk));
    this.driver = new WebDriver(`http://127.0.0.1:${port}`);
    await until("WebKitWebDriver", 10000, () => this.driver.ready());
    await this.driver.newSession({
      "webkitgtk:browserOptions": { binary: LAUNCHER, args: ["--automation"] },
    });
    this.pid = Number(readFileSync(this.pidFile, "utf8").trim());
    await this.waitForBridge();
    return this;
  }

  // Generous: a loaded CI machine can take long to start the web processes.
  async waitForBridge(timeoutMs = 60000) {
    await until("the page and its bridge", timeoutMs, () =>
      this.driver.execute(
        "return document.readyState === 'complete' && typeof window.__TAVRINE_IPC__ === 'object';",
      ),
    );
  }

  // Ends the driver, the program and its web processes at once (a test that ran out of time).
  kill() {
    if (this.driverProcess) killGroup(this.driverProcess.pid);
    if (this.pid && processAlive(this.pid)) process.kill(this.pid, "SIGKILL");
  }

  // Closes the window the way a user would, so the program ends normally, then ends what is left.
  // Each step is bounded: a program that hangs is killed with its driver.
  async stop() {
    if (!this.driverProcess) return;
    try {
      await this.driver.closeWindow(5000);
    } catch {
      // already gone, or not answering
    }
    if (this.pid) await until("the program to end", 5000, () => !processAlive(this.pid)).catch(() => {});
    try {
      await this.driver.deleteSession(5000);
    } catch {
      // the session ends with its window
    }
    const driver = this.driverProcess;
    this.driverProcess = null;
    // The web view's network process writes local storage out as it ends: let it finish.
    await until("the program's helper processes to end", 5000, () => groupMembers(driver.pid).length === 0).catch(
      () => {},
    );
    try {
      process.kill(-driver.pid, "SIGTERM");
    } catch {
      // already gone
    }
    if (driver.exitCode === null && driver.signalCode === null) {
      await Promise.race([new Promise((done) => driver.once("exit", done)), sleep(3000)]);
    }
    killGroup(driver.pid);
    // The program is in the driver's group; should it have left it, it ends here all the same.
    if (this.pid && processAlive(this.pid)) process.kill(this.pid, "SIGKILL");
  }

  // Ends the program and starts it again on the same folders (data, home, local storage).
  async restart() {
    await this.stop();
    return this.start();
  }

  // Removes the test's folders. A desktop service may have mounted its file system under the test's
  // cache folder (the document portal does, when a session bus starts it): unmount it first, and never
  // let a folder that will not go fail a test that passed.
  cleanUp() {
    const portal = join(this.home, ".cache", "doc");
    if (existsSync(portal)) {
      for (const [cmd, args] of [["fusermount3", ["-u", "-z", portal]], ["fusermount", ["-u", "-z", portal]], ["umount", ["-l", portal]]]) {
        if (spawnSync(cmd, args, { stdio: "ignore" }).status === 0) break;
      }
    }
    try {
      rmSync(this.root, { recursive: true, force: true });
    } catch (error) {
      console.error(`e2e: could not remove ${this.root}: ${error.message}`);
    }
  }

  // What the program has written to standard error in this launch.
  stderr() {
    return readFileSync(this.stderrFile, "utf8");
  }

  execute(script, ...args) {
    return this.driver.execute(script, args);
  }
  executeAsync(script, ...args) {
    return this.driver.executeAsync(script, args);
  }

  // Calls a command (or framework operation) through the page's bridge, as the pages do.
  // Resolves with its JSON result; rejects with an InvokeError carrying the program's error text.
  async invoke(cmd, args = {}) {
    const outcome = await this.invokeOutcome(cmd, args);
    if (!outcome.ok) throw new InvokeError(outcome.error);
    return outcome.value;
  }

  // { ok: true, value } or { ok: false, error } without throwing.
  invokeOutcome(cmd, args = {}) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       window.__TAVRINE_IPC__.invoke(cmd, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error) }));`,
      cmd,
      args,
    );
  }

  // Waits until a CSS selector matches and returns the element id.
  find(css, timeoutMs = 10000) {
    return until(`element ${css}`, timeoutMs, async () => (await this.driver.findElements(css))[0]);
  }
  async findAll(css) {
    return this.driver.findElements(css);
  }
  async click(css) {
    await this.driver.click(await this.find(css));
  }
  async type(css, text, { clear = true } = {}) {
    const element = await this.find(css);
    if (clear) await this.driver.clear(element);
    await this.driver.sendKeys(element, text);
  }
  async text(css) {
    return this.driver.elementText(await this.find(css));
  }
  // Waits until the script returns a truthy value and returns it.
  waitFor(script, timeoutMs = 10000, ...args) {
    return until(`script ${script.slice(0, 60)}`, timeoutMs, () => this.execute(script, ...args));
  }

  // The driver answers a screenshot after the web view's next paint, and its own request for one often
  // makes the page paint nothing: the picture then waits until the page next changes. On this machine
  // that is nearly every picture of a page that has not changed for some seconds, and on a loaded
  // machine about one in six taken just after a click. (The window keeps drawing meanwhile: a change on
  // the page is on screen within a frame, and releases the screenshot.) So the page is kept painting
  // while the driver takes the picture: a dot of 1% black in the bottom right corner changes from a
  // timer, which a throttled requestAnimationFrame would not stop.
  async screenshot(name, timeoutMs = 15000) {
    mkdirSync(ARTIFACTS, { recursive: true });
    const file = join(ARTIFACTS, `${name.replace(/[^A-Za-z0-9._-]+/g, "_")}.png`);
    // Bounded: after a test ran out of time the page may not answer at all.
    const script = (text) => this.driver.session("POST", "/execute/sync", { script: text, args: [] }, Math.min(timeoutMs, 5000));
    const kept = await script(KEEP_PAINTING).catch(() => false); // no page to keep painting: try all the same
    try {
      writeFileSync(file, await this.driver.screenshot(timeoutMs));
    } finally {
      if (kept) await script(STOP_PAINTING).catch(() => {});
    }
    return file;
  }

  // start(), with the driver's and the program's own words added to a failure.
  async startExplained() {
    try {
      return await this.start();
    } catch (error) {
      const log = this.driverLog?.trim();
      error.message += log ? `\nWebKitWebDriver: ${log.slice(-2000)}` : "";
      if (existsSync(this.stderrFile ?? "")) error.message += `\nprogram stderr: ${this.stderr().slice(-2000)}`;
      throw error;
    }
  }
}

export async function startApp(options = {}) {
  const app = new App(options);
  try {
    return await app.startExplained();
  } catch (error) {
    await app.stop().catch(() => {});
    app.cleanUp();
    throw error;
  }
}

// Starts a program with folders of its own, runs `body(app)` and ends the program on every path. Past
// `timeoutMs` (start and body together) a screenshot is attempted, the program and its driver are
// killed and the run fails; the folders are removed in any case. `name` names the screenshot of a failure.
export async function withApp(name, options, timeoutMs, body) {
  const app = new App(options);
  let timer;
  const outOfTime = new Promise((_, fail) => {
    timer = setTimeout(async () => {
      let picture = "";
      try {
        picture = `\nscreenshot: ${await app.screenshot(`${name} (timed out)`, 5000)}`;
      } catch {
        // the window does not answer
      }
      app.kill();
      fail(new Error(`timed out after ${timeoutMs} ms; the program and its driver were ended${picture}`));
    }, timeoutMs);
  });
  const run = async () => {
    await app.startExplained();
    try {
      await body(app);
    } catch (error) {
      try {
        error.message += `\nscreenshot: ${await app.screenshot(name)}`;
      } catch {
        // no window to take a picture of
      }
      throw error;
    }
  };
  try {
    await Promise.race([run(), outOfTime]);
  } finally {
    clearTimeout(timer);
    await app.stop();
    app.cleanUp();
  }
}

// Several programs at once (made by the caller, and free to share folders): they are started together,
// `body(apps)` runs, and all of them are ended on every path. Past `timeoutMs` every program and its
// driver is killed and the run fails; a failure carries each program's screenshot and the end of its
// standard error. The folders are removed in any case.
export async function withApps(name, apps, timeoutMs, body) {
  let timer;
  const outOfTime = new Promise((_, fail) => {
    timer = setTimeout(() => {
      apps.forEach((app) => app.kill());
      fail(new Error(`timed out after ${timeoutMs} ms; every program and its driver were ended`));
    }, timeoutMs);
  });
  const run = async () => {
    await Promise.all(apps.map((app) => app.startExplained()));
    await body(apps);
  };
  try {
    await Promise.race([
      run().catch(async (error) => {
        for (const [i, app] of apps.entries()) {
          try {
            error.message += `\nscreenshot ${i + 1}: ${await app.screenshot(`${name}, program ${i + 1}`, 5000)}`;
          } catch {
            // no window to take a picture of
          }
          if (app.stderrFile) error.message += `\nprogram ${i + 1} stderr: ${app.stderr().slice(-2000)}`;
        }
        throw error;
      }),
      outOfTime,
    ]);
  } finally {
    clearTimeout(timer);
    await Promise.all(apps.map((app) => app.stop()));
    apps.forEach((app) => app.cleanUp());
  }
}

// One test with a program of its own: a screenshot is saved under e2e/artifacts when it fails, and the
// program and its folders are removed afterwards. options.timeout (default 120 s) bounds the test; the
// runner's own limit lies a minute beyond it, so that the program is always ended by this side first.
export function appTest(name, options, body) {
  const timeoutMs = options.timeout ?? 120000;
  return test(name, { timeout: timeoutMs + 60000 }, (t) =>
    withApp(t.fullName ?? name, options, timeoutMs, (app) => body(app, t)),
  );
}

// For checks that need no start of their own: the tests of a file share one program, started with the
// first of them and ended after the last, and run in order in its window. Returns a function used as
// appTest is; its options are those of the shared program (test's own options.timeout: default 120 s).
//   const appTest = sharedApp();
export function sharedApp(options = {}) {
  const app = new App(options);
  let started = null;
  after(async () => {
    await app.stop();
    app.cleanUp();
  });
  return (name, testOptions, body) =>
    test(name, { timeout: testOptions.timeout ?? 120000 }, async (t) => {
      started ??= app.startExplained();
      await started;
      try {
        await body(app, t);
      } catch (error) {
        try {
          error.message += `\nscreenshot: ${await app.screenshot(t.fullName ?? name)}`;
        } catch {
          // no window to take a picture of
        }
        throw error;
      }
    });
}
