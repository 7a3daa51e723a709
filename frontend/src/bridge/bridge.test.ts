import { deflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { ROW_PARTS_IN_FLIGHT, UNREADABLE, installBridge, makeInvoke, schemeParts, type BridgeWindow, type PostMessage } from "./bridge";

const REPLY_URL = "tavrine://app/__reply__/";
const TOKEN = "0123456789abcdef0123456789abcdef";

// The application's scheme as the page sees it: each part of a kept answer served once, under its token
// only; `failing` parts answer 404, with the part's text as their body. It records the parts asked for
// and how many were on their way at most. With `deflate` each part's body is the part deflated, as the
// back end sends it.
function fakeScheme(parts: string[], failing: number[] = [], deflate = false) {
  const taken = new Set<number>();
  const asked: number[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const fetch = async (url: string) => {
    const match = url.startsWith(REPLY_URL) ? /^([0-9a-f]{32})\/(\d+)$/.exec(url.slice(REPLY_URL.length)) : null;
    const part = match && match[1] === TOKEN ? Number(match[2]) : -1;
    asked.push(part);
    // Taken as it is asked for, as the scheme takes it.
    const found = part >= 0 && part < parts.length && !taken.has(part) && !failing.includes(part);
    if (found) taken.add(part);
    mostInFlight = Math.max(mostInFlight, ++inFlight);
    await new Promise((resolve) => setTimeout(resolve, 0));
    inFlight--;
    // A failing part's body is the part itself: only its status says it failed.
    const text = found || failing.includes(part) ? parts[part] : "Not found";
    const bytes = deflate ? deflateSync(text) : new TextEncoder().encode(text);
    return { ok: found, text: async () => text, arrayBuffer: async () => new Uint8Array(bytes).buffer };
  };
  return { fetch, asked, mostInFlight: () => mostInFlight, allTaken: () => taken.size + failing.length === parts.length };
}

// The bridge's invoke over a message handler that answers `envelope` and the fake scheme.
function bridgeAnswering(envelope: unknown, scheme = fakeScheme([])) {
  const posted: unknown[] = [];
  const post: PostMessage = async (message) => {
    posted.push(message);
    return typeof envelope === "string" ? envelope : JSON.stringify(envelope);
  };
  return { invoke: makeInvoke("secret", post, schemeParts(scheme.fetch, REPLY_URL)), posted, scheme };
}

const stream = (parts: number, more: Record<string, boolean> = {}) => ({ ok: true, stream: TOKEN, parts, ...more });

// A record with a long list "rows" cut as the back end cuts it (src/platform/large_replies.h): the first
// part up to and with the list's "[", then whole rows, each part but the last ending with a comma after its
// last row, then the rest from the "]".
function cutAroundRows(record: Record<string, unknown>, rows: unknown[][], rowsPerPart: number): string[] {
  const [before, after] = JSON.stringify({ ...record, rows: ["\u0000"] }).split('"\\u0000"');
  const parts = [before];
  for (let i = 0; i < rows.length; i += rowsPerPart) {
    const last = i + rowsPerPart >= rows.length;
    parts.push(rows.slice(i, i + rowsPerPart).map((row) => JSON.stringify(row)).join(",") + (last ? "" : ","));
  }
  parts.push(after);
  return parts;
}

// The same with each part of rows as one list of the rows' values, one row's after another.
function valuesAroundRows(record: Record<string, unknown>, rows: unknown[][], rowsPerPart: number): string[] {
  const parts = cutAroundRows(record, rows, rowsPerPart);
  for (let i = 1; i < parts.length - 1; i++) parts[i] = JSON.stringify(rows.slice((i - 1) * rowsPerPart, i * rowsPerPart).flat(1));
  return parts;
}

// Ledger-like rows of a table: ids, a shared type, a note with characters that need escaping.
const FIELDS = ["id", "txn_type", "note"];
const SHARED = { "1": ["expense", "income"] };
const tableRows = (n: number) => Array.from({ length: n }, (_, i) => [n - i, i % 2, i % 3 ? `note ${i} "\u20ac",` : null]);
const records = (rows: unknown[][]) =>
  rows.map(([id, type, note]) => ({ id, txn_type: SHARED["1"][type as number], note }));

// An open stream's answer and parts (src/platform/large_replies.h): parts of rows with the shared texts
// first used in them, the last part the end or the error. Served by a scheme that answers each part once,
// deflated, later parts sooner than earlier ones, refuses parts past the last, and with `goneFrom` refuses
// every part from that one on.
const openStream = { ok: true, stream: TOKEN, open: true, deflate: true, fields: FIELDS, shared: [1] };

function streamedRows(rows: unknown[][], rowsPerPart: number): string[] {
  const texts: unknown[] = [];
  const parts: string[] = [];
  for (let i = 0; i < rows.length; i += rowsPerPart) {
    const some = rows.slice(i, i + rowsPerPart);
    const fresh: unknown[] = [];
    const values = some.map(([id, kind, note]) => {
      const text = typeof kind === "number" ? `kind ${kind}` : kind;
      if (!texts.includes(text)) {
        texts.push(text);
        fresh.push(text);
      }
      return [id, texts.indexOf(text), note];
    });
    parts.push(JSON.stringify({ shared: fresh.length ? { "1": fresh } : {}, values: values.flat(1) }));
  }
  return parts;
}

function openScheme(parts: string[], goneFrom = Infinity) {
  const taken = new Set<number>();
  const asked: number[] = [];
  const arrived: number[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const fetch = async (url: string) => {
    const part = Number(url.slice(REPLY_URL.length + TOKEN.length + 1));
    asked.push(part);
    const found = part < parts.length && part < goneFrom && !taken.has(part);
    if (found) taken.add(part);
    mostInFlight = Math.max(mostInFlight, ++inFlight);
    for (let tick = 0; tick < 3 - (part % 3); tick++) await new Promise((resolve) => setTimeout(resolve, 0));
    inFlight--;
    arrived.push(part);
    const bytes = deflateSync(found ? parts[part] : "Not found");
    return { ok: found, text: async () => "", arrayBuffer: async () => new Uint8Array(bytes).buffer };
  };
  return {
    fetch,
    asked,
    parts: parts.length,
    mostInFlight: () => mostInFlight,
    allTaken: () => taken.size === parts.length,
    outOfOrder: () => arrived.some((part, i) => i > 0 && part < arrived[i - 1]),
  };
}

describe("the bridge's answers", () => {
  it("sends the secret, the command and the arguments' text, and answers the value or the plain error", async () => {
    const ok = bridgeAnswering({ ok: true, value: [1, { a: "b" }] });
    expect(await ok.invoke("get_tags", { x: 1 })).toEqual([1, { a: "b" }]);
    await ok.invoke("get_tags");
    expect(ok.posted).toEqual([["secret", "get_tags", '{"x":1}'], ["secret", "get_tags", "{}"]]);
    await expect(bridgeAnswering({ ok: false, error: "Account not found" }).invoke("x")).rejects.toBe("Account not found");
    await expect(bridgeAnswering("not json").invoke("x")).rejects.toBe(UNREADABLE);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(ok.invoke("x", cyclic)).rejects.toMatch(/circular|cyclic/i);
  });

  it("makes the records of a table answered in the message itself", async () => {
    const rows = tableRows(5);
    const bridge = bridgeAnswering({ ok: true, table: true, value: { fields: FIELDS, rows, shared: SHARED } });
    const got = (await bridge.invoke("get_account_ledger")) as Record<string, unknown>[];
    expect(got).toEqual(records(rows));
    expect(Object.keys(got[0])).toEqual(FIELDS);
  });

  it("joins an answer cut evenly, in part order, and makes a table's records", async () => {
    const text = JSON.stringify({ fields: FIELDS, rows: tableRows(40), shared: SHARED });
    const parts = [text.slice(0, 100), text.slice(100, 333), text.slice(333)];
    const plain = bridgeAnswering(stream(3), fakeScheme(parts));
    expect(await plain.invoke("x")).toEqual(JSON.parse(text));
    expect(plain.scheme.allTaken()).toBe(true);
    const table = bridgeAnswering(stream(3, { table: true }), fakeScheme(parts));
    expect(await table.invoke("x")).toEqual(records(tableRows(40)));
  });

  it("reads an answer cut around its rows part by part, a few parts of rows at a time, rows in order", async () => {
    const rows = tableRows(100);
    const changes = { epoch: 3, seq: 9, full: true, fields: FIELDS, shared: SHARED, removed: [7] };
    const parts = cutAroundRows(changes, rows, 7);
    expect(parts.length).toBe(17);
    // A table inside a record comes with its records made, without its fields and shared texts.
    const { fields: _f, shared: _s, ...made } = changes;
    const asRecord = bridgeAnswering(stream(parts.length, { rows: true }), fakeScheme(parts));
    expect(await asRecord.invoke("get_transaction_changes")).toEqual({ ...made, rows: records(rows) });
    expect(asRecord.scheme.mostInFlight()).toBeLessThanOrEqual(ROW_PARTS_IN_FLIGHT + 2);
    expect(asRecord.scheme.asked.slice(2)).toEqual(Array.from({ length: 15 }, (_, i) => i + 1));

    // One part of rows between the first and the last is read the same way: the ends first.
    const single = cutAroundRows(changes, rows.slice(0, 5), 7);
    expect(single.length).toBe(3);
    const oneRowsPart = bridgeAnswering(stream(3, { rows: true }), fakeScheme(single));
    expect(await oneRowsPart.invoke("get_transaction_changes")).toEqual({ ...made, rows: records(rows.slice(0, 5)) });

    // A list of rows in a record that holds no table stays as it is.
    const plain = bridgeAnswering(stream(17, { rows: true }), fakeScheme(cutAroundRows({ epoch: 3 }, rows, 7)));
    expect(await plain.invoke("x")).toEqual({ epoch: 3, rows });
    expect(oneRowsPart.scheme.asked).toEqual([0, 2, 1]);

    const table = cutAroundRows({ fields: FIELDS, shared: SHARED }, rows, 9);
    const asRecords = bridgeAnswering(stream(table.length, { rows: true, table: true }), fakeScheme(table));
    expect(await asRecords.invoke("get_transactions")).toEqual(records(rows));
  });

  it("makes the records of parts that hold their rows' values alone, and rejects values that are not whole rows", async () => {
    const rows = tableRows(100);
    const changes = { epoch: 3, seq: 9, full: true, fields: FIELDS, shared: SHARED, removed: [7] };
    const { fields: _f, shared: _s, ...made } = changes;
    const values = { rows: true, values: true };
    const inRecord = bridgeAnswering(stream(17, values), fakeScheme(valuesAroundRows(changes, rows, 7), [], true));
    expect(await inRecord.invoke("get_transaction_changes")).toEqual({ ...made, rows: records(rows) });
    const table = valuesAroundRows({ fields: FIELDS, shared: SHARED }, rows, 9);
    const asRecords = (await bridgeAnswering(stream(table.length, { ...values, table: true }), fakeScheme(table)).invoke("x")) as object[];
    expect(asRecords).toEqual(records(rows));
    expect(asRecords.map((r) => Object.keys(r))).toEqual(rows.map(() => FIELDS));

    const broken = valuesAroundRows({ fields: FIELDS }, rows, 7);
    broken[3] = broken[3].replace(/\]$/, ",1]"); // one value too many
    const noFields = valuesAroundRows({ epoch: 3 }, rows, 7);
    for (const parts of [broken, noFields]) {
      const scheme = fakeScheme(parts);
      await expect(bridgeAnswering(stream(parts.length, values), scheme).invoke("x")).rejects.toBe(UNREADABLE);
      expect(scheme.allTaken()).toBe(true);
    }
  });

  it.each([
    ["the first part", 0],
    ["the last part", 16],
    ["a part of rows", 5],
  ])("rejects when %s cannot be had, having fetched every part all the same", async (_, failing) => {
    const parts = cutAroundRows({ fields: FIELDS, shared: SHARED }, tableRows(100), 7);
    const scheme = fakeScheme(parts, [failing]);
    await expect(bridgeAnswering(stream(parts.length, { rows: true, table: true }), scheme).invoke("x")).rejects.toBe(UNREADABLE);
    expect(scheme.allTaken()).toBe(true);

    const even = fakeScheme(["[1,", "2,", "3]"], [1]);
    await expect(bridgeAnswering(stream(3), even).invoke("x")).rejects.toBe(UNREADABLE);
    expect(even.allTaken()).toBe(true);
  });

  it("inflates deflated parts, evenly cut or cut around rows, and rejects a part that does not inflate", async () => {
    const rows = tableRows(100);
    const table = cutAroundRows({ fields: FIELDS, shared: SHARED }, rows, 9);
    const deflated = bridgeAnswering(stream(table.length, { rows: true, table: true, deflate: true }), fakeScheme(table, [], true));
    expect(await deflated.invoke("get_transactions")).toEqual(records(rows));
    const even = bridgeAnswering(stream(3, { deflate: true }), fakeScheme(["[1,", '"\u20ac",', "3]"], [], true));
    expect(await even.invoke("x")).toEqual([1, "\u20ac", 3]);

    // Sent as they stand where they should have been deflated: nothing reads.
    const plain = fakeScheme(table);
    await expect(bridgeAnswering(stream(table.length, { rows: true, table: true, deflate: true }), plain).invoke("x")).rejects.toBe(UNREADABLE);
    expect(plain.allTaken()).toBe(true);
  });

  it("reads an open stream's parts in order however they arrive, each one's shared texts joined before its records", async () => {
    // A new shared text every ten rows, so that most parts bring texts of their own.
    const rows = Array.from({ length: 95 }, (_, i) => [i, Math.floor(i / 10), i % 4 ? `note ${i} "\u20ac"` : null]);
    const made = rows.map(([id, kind, note]) => ({ id, txn_type: `kind ${kind}`, note }));
    const changes = { epoch: 3, seq: 9, full: true, fields: FIELDS, rows: [], removed: [7] };
    for (const [end, expected] of [
      [{ end: { fields: FIELDS, rows: [] }, table: true }, made],
      [{ end: changes, table: false }, { epoch: 3, seq: 9, full: true, rows: made, removed: [7] }],
    ] as const) {
      const scheme = openScheme([...streamedRows(rows, 7), JSON.stringify(end)]);
      expect(await bridgeAnswering(openStream, scheme).invoke("x")).toEqual(expected);
      expect(scheme.outOfOrder()).toBe(true);
      expect(scheme.mostInFlight()).toBe(ROW_PARTS_IN_FLIGHT);
      expect(scheme.allTaken()).toBe(true);
      // Once the last part is read nothing more is asked for than was on its way.
      expect(Math.max(...scheme.asked)).toBeLessThan(scheme.parts + ROW_PARTS_IN_FLIGHT);
    }
  });

  it("rejects an open stream with the command's error text, or as unreadable when a part does not read or is refused", async () => {
    const rows = tableRows(60);
    const error = openScheme([...streamedRows(rows, 7), JSON.stringify({ error: "Failed to read transactions" })]);
    await expect(bridgeAnswering(openStream, error).invoke("x")).rejects.toBe("Failed to read transactions");
    expect(error.allTaken()).toBe(true);

    const broken = [...streamedRows(rows, 7), JSON.stringify({ end: { fields: FIELDS, rows: [] }, table: true })];
    broken[2] = broken[2].slice(3);
    const unreadable = openScheme(broken);
    await expect(bridgeAnswering(openStream, unreadable).invoke("x")).rejects.toBe(UNREADABLE);
    expect(unreadable.allTaken()).toBe(true);

    // The page the stream was kept for is gone: its parts are refused from the third on.
    const gone = openScheme(broken, 2);
    await expect(bridgeAnswering(openStream, gone).invoke("x")).rejects.toBe(UNREADABLE);
  });

  it("rejects parts whose rows do not read, after fetching the rest", async () => {
    const parts = cutAroundRows({ fields: FIELDS }, tableRows(30), 7);
    parts[2] = parts[2].slice(3);
    const scheme = fakeScheme(parts);
    await expect(bridgeAnswering(stream(parts.length, { rows: true }), scheme).invoke("x")).rejects.toBe(UNREADABLE);
    expect(scheme.allTaken()).toBe(true);
  });
});

describe("installing the bridge", () => {
  const settings = { secret: "s3cret", scheme: "tavrine", host: "app", handler: "tavrine", replyPath: "/__reply__/" };
  function page(overrides: Partial<BridgeWindow> = {}) {
    const posted: unknown[] = [];
    const win: BridgeWindow & { __TAVRINE_IPC__?: { invoke: (cmd: string) => Promise<unknown> } } = {
      top: null,
      location: { protocol: "tavrine:", host: "app" },
      webkit: { messageHandlers: { tavrine: { postMessage: async (m: unknown) => (posted.push(m), '{"ok":true,"value":1}') } } },
      fetch: async () => ({ ok: false, text: async () => "", arrayBuffer: async () => new ArrayBuffer(0) }),
      ...overrides,
    };
    if (!("top" in overrides)) win.top = win;
    return { win, posted };
  }

  it("defines a fixed invoke in the application's own top frame, posting with the secret", async () => {
    const { win, posted } = page();
    installBridge(win, settings);
    expect(await win.__TAVRINE_IPC__!.invoke("get_tags")).toBe(1);
    expect(posted).toEqual([["s3cret", "get_tags", "{}"]]);
    expect(Object.keys(win)).not.toContain("__TAVRINE_IPC__");
    expect(() => Object.assign(win, { __TAVRINE_IPC__: null })).toThrow();
    expect(Object.isFrozen(win.__TAVRINE_IPC__)).toBe(true);
  });

  it.each([
    ["a frame inside the page", { top: {} }],
    ["another scheme", { location: { protocol: "https:", host: "app" } }],
    ["another host", { location: { protocol: "tavrine:", host: "app.example" } }],
    ["no message handler", { webkit: undefined }],
  ])("does nothing in %s", (_, overrides) => {
    const { win } = page(overrides as Partial<BridgeWindow>);
    installBridge(win, settings);
    expect("__TAVRINE_IPC__" in win).toBe(false);
  });

  it("fetches a kept answer's parts from the application's own scheme", async () => {
    const urls: string[] = [];
    const { win } = page({
      webkit: { messageHandlers: { tavrine: { postMessage: async () => JSON.stringify(stream(2)) } } },
      fetch: async (url: string) => (urls.push(url), { ok: true, text: async () => (url.endsWith("/0") ? "[1," : "2]"), arrayBuffer: async () => new ArrayBuffer(0) }),
    });
    installBridge(win, settings);
    expect(await win.__TAVRINE_IPC__!.invoke("x")).toEqual([1, 2]);
    expect(urls).toEqual([`tavrine://app/__reply__/${TOKEN}/0`, `tavrine://app/__reply__/${TOKEN}/1`]);
  });
});
