// The generated book the measurements start the program on (bench/generate_book_main.cpp).
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { REPO } from "../lib/app.mjs";

// TAVRINE_GENERATOR names the generator; by default the Debug build's.
export const GENERATOR = resolve(process.env.TAVRINE_GENERATOR ?? join(REPO, "build/bench/tavrine_generate_book"));

/** Writes a book of `transactions` generated transactions afresh as `app`'s database. */
export function writeBook(app, transactions) {
  rmSync(app.dataDir, { recursive: true, force: true });
  mkdirSync(app.dataDir, { recursive: true });
  execFileSync(GENERATOR, [app.dbPath, String(transactions)], { stdio: ["ignore", "ignore", "inherit"] });
}
