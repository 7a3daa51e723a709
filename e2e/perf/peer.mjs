// The native GTK peer: a desktop finance program of the ordinary kind, started on the same amount of data,
// is the reference for the start. The data set and the timer are the shared peer scripts
// (TAVRINE_PEERS_DIR, default ../shared/peers beside the repository): gen_dataset.py writes ten years of
// transactions over 20 accounts, seeded, and gui_startup.py starts the program once under an X server of
// its own with a fresh home and reports when its main window shows the file (t_ready).
//
// Only the measurement scripts use it; nothing in the build or the tests does. It needs two Debian
// packages installed by hand for the measurement:  apt-get install homebank xdotool
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join, resolve } from "node:path";
import { REPO } from "../lib/app.mjs";

const PEERS = resolve(process.env.TAVRINE_PEERS_DIR ?? join(REPO, "../shared/peers"));
const PROGRAM = "homebank"; // the peer's own command (Debian package homebank)
const INSTALL_HINT = "apt-get install homebank xdotool";

const onPath = (name) =>
  (process.env.PATH ?? "").split(delimiter).some((dir) => dir !== "" && existsSync(join(dir, name)));

/** Null when the peer can be measured here, else the reason it is skipped. */
export function peerMissing() {
  const scripts = ["gen_dataset.py", "gui_startup.py"].filter((name) => !existsSync(join(PEERS, name)));
  if (scripts.length > 0) return `the peer scripts are not in ${PEERS} (set TAVRINE_PEERS_DIR)`;
  const tools = [PROGRAM, "xdotool", "Xvfb", "python3"].filter((name) => !onPath(name));
  if (tools.length > 0) return `${tools.join(", ")} not installed; for this measurement only: ${INSTALL_HINT}`;
  return null;
}

export class Peer {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), "tavrine-peer-"));
    this.files = new Map();
  }

  // The peer's file of `count` transactions, written once per run.
  dataFile(count) {
    if (!this.files.has(count)) {
      const csv = join(this.dir, `tx${count}.csv`);
      const file = join(this.dir, `tx${count}.xhb`);
      const script = join(PEERS, "gen_dataset.py");
      execFileSync("python3", [script, "csv", "--count", String(count), csv], { stdio: ["ignore", "ignore", "inherit"] });
      execFileSync("python3", [script, PROGRAM, csv, file], { stdio: ["ignore", "ignore", "inherit"] });
      this.files.set(count, file);
    }
    return this.files.get(count);
  }

  // One start on `count` transactions: milliseconds from the launch to its main window showing the file.
  start(count) {
    const file = this.dataFile(count);
    const json = join(this.dir, "run.json");
    rmSync(json, { force: true });
    const result = spawnSync(
      "python3",
      [join(PEERS, "gui_startup.py"), PROGRAM, file, "--runs", "1", "--json", json, "--display", freeDisplay(),
        "--workdir", join(this.dir, "gui")],
      { stdio: ["ignore", "ignore", "pipe"], encoding: "utf8", timeout: 900000 },
    );
    if (result.status !== 0 || !existsSync(json)) {
      throw new Error(`the native GTK peer did not start (status ${result.status}): ${(result.stderr ?? "").slice(-1500)}`);
    }
    const [run] = JSON.parse(readFileSync(json, "utf8")).runs;
    return { ready: run.t_ready * 1000, idle: run.t_idle == null ? null : run.t_idle * 1000, window: run.t_window * 1000 };
  }

  cleanUp() {
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// A display number no X server holds now (the timer starts its own server there).
function freeDisplay() {
  const first = 150 + Math.floor(Math.random() * 300);
  for (let n = first; n < first + 200; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return `:${n}`;
  }
  throw new Error("no free display number for the native GTK peer");
}
