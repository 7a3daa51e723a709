import { describe, expect, it } from "vitest";
import { EMPTY_MAPPING } from "./csvImportModel";
import { sessionOverPort, sameThreadPort, WORKER_FAILED, type CsvPort } from "./csvSession";
import { CsvSessionCore, CALL_BYTES, type PreviewSettings, type Progress } from "./csvSessionCore";
import { serveCsvSession, type CsvRequestMessage, type CsvReplyMessage } from "./csvSessionProtocol";

// A port that behaves as a worker does: every message is copied (structured clone) and arrives a task later.
function workerLikePort(core: CsvSessionCore): CsvPort & { sent: CsvRequestMessage[] } {
  const sent: CsvRequestMessage[] = [];
  const port: CsvPort & { sent: CsvRequestMessage[] } = {
    sent,
    onmessage: null,
    onerror: null,
    postMessage: (message) => {
      sent.push(message);
      // A File crosses to a worker whole; the page tests' clone would drop its methods.
      const copy = message.op === "open" && "file" in message.source ? message : structuredClone(message);
      setTimeout(() => serve(copy), 0);
    },
    terminate: () => {},
  };
  const serve = serveCsvSession(core, (reply: CsvReplyMessage) => {
    const copy = structuredClone(reply);
    setTimeout(() => port.onmessage?.({ data: copy }), 0);
  });
  return port;
}

const SETTINGS: PreviewSettings = {
  mapping: { ...EMPTY_MAPPING, date: 0, amount: 1, note: 2 },
  fallbackType: "expense",
  today: "2024-06-30",
  dateSetting: "YYYY-MM-DD",
  currency: "USD",
};

const lines = (count: number) =>
  ["Date,Amount,Note", ...Array.from({ length: count }, (_, i) => `2024-01-${String((i % 28) + 1).padStart(2, "0")},${i % 10 === 9 ? "x" : i + 1},row ${i + 1}`)].join("\n");

describe("the file reader's messages", () => {
  it("reads a file with progress, counts its rows and hands out the rows in sight", async () => {
    const session = sessionOverPort(workerLikePort(new CsvSessionCore()));
    const progress: Progress[] = [];
    const file = new File([lines(3000)], "big.csv");
    const opened = await session.open({ file }, (p) => progress.push(p));
    expect(opened).toEqual({ ok: true, headers: ["Date", "Amount", "Note"], rowCount: 3000 });

    const checking: Progress[] = [];
    const summary = await session.preview(SETTINGS, (p) => checking.push(p));
    expect(summary).toEqual({ total: 3000, validCount: 2700, invalidCount: 300, notKept: null });
    const rows = await session.rows(9, 11);
    expect(rows.map((row) => [row.number, row.valid, row.note])).toEqual([[10, false, "row 10"], [11, true, "row 11"]]);
    // A short file is read before any report is due.
    expect(progress).toEqual([]);
    expect(checking).toEqual([]);
  });

  it("reports progress while a long text is read", async () => {
    const session = sessionOverPort(workerLikePort(new CsvSessionCore()));
    const text = lines(120_000); // over 2 MB: two reports at every 2^20 characters
    const progress: Progress[] = [];
    await session.open({ text }, (p) => progress.push(p));
    expect(progress.length).toBeGreaterThanOrEqual(2);
    expect(progress.every((p) => p.phase === "reading" && p.total === text.length)).toBe(true);
    expect(progress.map((p) => p.done)).toEqual([...progress.map((p) => p.done)].sort((a, b) => a - b));
    const checking: Progress[] = [];
    await session.preview(SETTINGS, (p) => checking.push(p));
    expect(checking.map((p) => p.done)).toEqual([50_000, 100_000]);
  });

  it("splits the rows to send into parts under the byte bound, every valid row once and in order", async () => {
    const session = sessionOverPort(workerLikePort(new CsvSessionCore(2000)));
    await session.open({ text: lines(500) }, () => {});
    const { validCount } = await session.preview(SETTINGS, () => {});
    const parts = [await session.nextPart(true)];
    while (!parts.at(-1)!.last) parts.push(await session.nextPart(false));
    expect(parts.length).toBeGreaterThan(10);
    for (const part of parts) expect(new TextEncoder().encode(JSON.stringify(part.rows)).length).toBeLessThanOrEqual(2000 + 2);
    const notes = parts.flatMap((part) => part.rows.map((row) => row.note));
    expect(notes).toHaveLength(validCount);
    expect(notes.slice(0, 10)).toEqual(["row 1", "row 2", "row 3", "row 4", "row 5", "row 6", "row 7", "row 8", "row 9", "row 11"]);
    expect(parts.map((part) => part.rowsBefore)).toEqual(parts.map((_, i) => parts.slice(0, i).reduce((n, p) => n + p.rows.length, 0)));
    // The back end's "Row k" of the k-th sent row becomes the file's data row.
    expect(await session.failures(["Row 9: Database insert failed: x", "Row 10: Ledger insertion failed: y"])).toEqual([
      ...Array.from({ length: 50 }, (_, i) => `Row ${i * 10 + 10}: Invalid amount 'x' (must be > 0)`),
      "Row 9: Database insert failed: x",
      "Row 11: Ledger insertion failed: y",
    ]);
  });

  it("refuses at once a file with a row that no call could carry, naming the row and the bound", async () => {
    // With a call bound of 204,800 bytes: a character of a control code takes six bytes in JSON.
    const session = sessionOverPort(sameThreadPort(new CsvSessionCore(1000, 204_800)));
    const text = (cell: string) => `Date,Amount,Note\n2024-01-01,5,a\n2024-01-02,6,${cell}`;
    expect(await session.open({ text: text("\u0001".repeat(33_500)) })).toEqual({
      ok: false,
      error: "Row 2 of the file holds 0.2 MB of text: a row over 0.2 MB cannot be imported.",
    });
    expect(await session.open({ text: text("\u0001".repeat(33_000)) })).toMatchObject({ ok: true, rowCount: 2 });
    expect(CALL_BYTES).toBe(32 * 1024 * 1024);
  });

  it("fails the requests in flight when the worker stops, and answers later ones by their own ids", async () => {
    const port = workerLikePort(new CsvSessionCore());
    const session = sessionOverPort(port);
    const first = session.open({ text: lines(10) });
    port.onerror?.({ message: "out of memory" });
    await expect(first).rejects.toBe(`${WORKER_FAILED} (out of memory)`);
    await expect(session.open({ text: "Date" })).resolves.toEqual({
      ok: false, error: "CSV must contain a header line and at least one data row.",
    });
    expect(port.sent.map((m) => m.id)).toEqual([1, 2]);
  });
});
