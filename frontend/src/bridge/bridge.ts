// The pages' end of the bridge to the back end, `window.__TAVRINE_IPC__.invoke(cmd, args)`. The desktop
// layer builds this folder into one classic script and injects it at document start into the top frame of
// the application's own origin (src/platform/bridge.cpp). Each call is posted to the script message
// handler with the per-run secret only this script knows, and its answer comes back as one JSON text:
//   {"ok":true,"value":...} or {"ok":false,"error":"..."}; "table":true beside a value that is a list of
//   records sent as one table (store/tableRecords.ts), made the records again here;
//   {"ok":true,"stream":"<token>","parts":n} with "rows":true, "values":true, "table":true and
//   "deflate":true as they apply: an answer of a megabyte or more, kept for the page and fetched in parts
//   (src/platform/large_replies.h), each part deflated (the zlib format) when "deflate" says so, inflated
//   here as it arrives; {"ok":true,"stream":"<token>","open":true,"deflate":true,"fields":[...],"shared":[...]}:
//   a long table whose rows are still being written, its parts fetched one after another until the last.
// A call rejects with the plain error text.
import { nextTask, rowDecoder, valuesDecoder, decodeRows, type RowTable } from "../store/tableRecords";

export const UNREADABLE = "The answer could not be read";

// Parts of rows on their way at a time. Each is about a quarter of a megabyte: with a dozen megabytes on
// their way at once the page's thread kept taking in their chunks and drew no frame meanwhile.
export const ROW_PARTS_IN_FLIGHT = 6;
// Parts that have arrived are read one after the other in one task until it has run this long; then the
// window may draw before the next.
const ROW_TASK_MS = 16;

interface Envelope {
  ok?: unknown;
  value?: unknown;
  error?: unknown;
  table?: unknown;
  stream?: unknown;
  parts?: unknown;
  rows?: unknown;
  values?: unknown;
  deflate?: unknown;
  open?: unknown;
  fields?: unknown;
  shared?: unknown;
}

export type PostMessage = (message: [secret: string, command: string, args: string]) => Promise<unknown>;
/** The text of part `part` of the kept answer `token`, inflated when `deflated`; rejects when it cannot be had. */
export type FetchPart = (token: string, part: number, deflated: boolean) => Promise<string>;

interface PartResponse {
  ok: boolean;
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

// The text of deflated bytes. Written to the stream whole and read out as it comes: piping a response's
// body through the stream, or reading its text through a Response, costs this web view some ten times the
// inflating itself.
async function inflated(bytes: ArrayBuffer): Promise<string> {
  const stream = new DecompressionStream("deflate");
  const writer = stream.writable.getWriter();
  const ignore = () => undefined; // a failure shows in the reading
  writer.write(new Uint8Array(bytes)).catch(ignore);
  writer.close().catch(ignore);
  const reader = stream.readable.getReader();
  const decoder = new TextDecoder();
  let text = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return text + decoder.decode();
    text += decoder.decode(value, { stream: true });
  }
}

/** Parts fetched from the application's scheme, under `replyUrl` ("tavrine://app/__reply__/"). */
export function schemeParts(fetch: (url: string) => Promise<PartResponse>, replyUrl: string): FetchPart {
  const read = (response: PartResponse, deflated: boolean) => {
    if (!response.ok) throw UNREADABLE;
    return deflated ? response.arrayBuffer().then(inflated) : response.text();
  };
  return (token, part, deflated) =>
    fetch(replyUrl + token + "/" + part)
      .then((response) => read(response, deflated))
      .catch(() => Promise.reject(UNREADABLE));
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The bridge's `invoke`: posts each call and reads its answer. */
export function makeInvoke(secret: string, post: PostMessage, fetchPart: FetchPart) {
  return function invoke(cmd: unknown, args?: unknown): Promise<unknown> {
    let payload: string | undefined;
    try {
      payload = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    return post([secret, String(cmd), payload === undefined ? "{}" : payload]).then(
      (reply) => readAnswer(reply, fetchPart),
      (e) => Promise.reject(errorText(e)),
    );
  };
}

function readAnswer(reply: unknown, fetchPart: FetchPart): unknown {
  let answer: Envelope;
  try {
    answer = JSON.parse(reply as string) as Envelope;
  } catch {
    return Promise.reject(UNREADABLE);
  }
  if (!answer || answer.ok !== true) return Promise.reject(answer ? answer.error : "No answer");
  const table = answer.table === true;
  if (typeof answer.stream !== "string") return table ? decodeRows(answer.value as RowTable) : answer.value;
  const token = answer.stream;
  const parts = Number(answer.parts);
  const deflated = answer.deflate === true;
  const part = (i: number) => fetchPart(token, i, deflated);
  if (answer.open === true) return readOpenStream(part, answer.fields, answer.shared);
  return answer.rows === true && parts >= 3
    ? readRowParts(parts, part, table, answer.values === true)
    : readWhole(parts, part, table);
}

// Every part asked for at once and joined. A part that fails rejects the call, and the others are still
// fetched, so that the reply's slot is given back.
async function readWhole(parts: number, part: (i: number) => Promise<string>, table: boolean): Promise<unknown> {
  const texts = await Promise.all(Array.from({ length: parts }, (_, i) => part(i)));
  let value: unknown;
  try {
    value = JSON.parse(texts.join(""));
  } catch {
    throw UNREADABLE;
  }
  return table ? decodeRows(value as RowTable) : value;
}

// A part's promise with its failure marked as seen: parts are fetched ahead of their reading, and one that
// fails before it is read is reported where it is read.
const quiet = (p: Promise<string>) => (p.catch(() => undefined), p);

type RecordWithRows = Omit<RowTable, "rows"> & { rows: unknown[] };

// A reply cut around its rows: the first and last parts make the record with an empty list, and each part
// between is whole rows (all but the last ending with the comma after its last row), read and, in a table,
// made records as it arrives, a task's worth at a time, so that the window draws between them instead of
// waiting for the whole list at once. A record holding a table (its "fields" beside the rows: the
// transaction list's changes) has its records made the same way and comes without "fields" and "shared"
// (store/tableRecords.ts takes such rows as they stand): no second pass over the rows, and each part's
// arrays are garbage as soon as it is read. With `values` each part between is one list of its rows' values,
// one row's after another (one list to parse instead of one per row), grouped by the table's fields as its
// records are made. The ends are asked for first and the first parts of rows beside them. Every part is
// fetched whatever fails, so that the reply's slot is given back.
async function readRowParts(
  parts: number,
  part: (i: number) => Promise<string>,
  table: boolean,
  values: boolean,
): Promise<unknown> {
  const rowsOf = (text: string) => JSON.parse("[" + (text.endsWith(",") ? text.slice(0, -1) : text) + "]") as unknown[][];
  const valuesOf = (text: string) => JSON.parse(text) as unknown[];
  const ends = Promise.all([quiet(part(0)), quiet(part(parts - 1))]);
  const coming: Promise<string>[] = [];
  let next = 1;
  const more = () => next < parts - 1 && coming.push(quiet(part(next++)));
  for (let k = 0; k < ROW_PARTS_IN_FLIGHT; k++) more();
  let failed = false;
  let value: RecordWithRows | null = null;
  try {
    const [head, tail] = await ends;
    value = JSON.parse(head + tail) as RecordWithRows;
  } catch {
    failed = true;
  }
  const holdsTable = value !== null && (table || Array.isArray(value.fields));
  const decode = holdsTable && !values ? rowDecoder(value!) : null;
  const decodeValues = holdsTable && values ? valuesDecoder(value!) : null;
  // Values alone cannot be told apart into rows without the table's fields.
  if (values && decodeValues === null) failed = true;
  const lists: unknown[][] = [];
  let taskStart = performance.now();
  while (coming.length > 0) {
    let text = "";
    const asked = performance.now();
    try {
      text = await coming.shift()!;
    } catch {
      failed = true;
    }
    // A part not yet in when asked for arrives in a task of its own.
    if (performance.now() - asked > 1) taskStart = performance.now();
    more();
    if (failed) continue;
    // The window may draw before the part is read, and again before its records are made.
    const yieldIfLong = async () => {
      if (performance.now() - taskStart < ROW_TASK_MS) return;
      await nextTask();
      taskStart = performance.now();
    };
    await yieldIfLong();
    if (decodeValues) {
      try {
        const read = valuesOf(text);
        await yieldIfLong();
        lists.push(decodeValues(read));
      } catch {
        failed = true;
      }
      continue;
    }
    let rows: unknown[][];
    try {
      rows = rowsOf(text);
    } catch {
      failed = true;
      continue;
    }
    if (decode) await yieldIfLong();
    lists.push(decode ? rows.map(decode) : rows);
  }
  if (failed || value === null) throw UNREADABLE;
  const all = ([] as unknown[]).concat(...lists);
  if (table) return all;
  const record: Partial<RecordWithRows> = value;
  if (holdsTable) {
    delete record.fields;
    delete record.shared;
  }
  record.rows = all;
  return record;
}

interface StreamPart {
  shared?: Record<string, unknown[]>;
  values?: unknown[];
  end?: unknown;
  table?: unknown;
  error?: unknown;
}

// A table whose rows are still being written (src/platform/large_replies.h): parts 0, 1, 2 ... are fetched
// in turn, a few on their way at a time, each made records as it arrives, a task's worth at a time, until
// the last, which holds the record with its rows empty, or the command's error. Each part's shared texts
// join their fields' lists before its values are made records, so the parts are read in order. After a
// part that does not read, parts are still fetched until one is refused (the first past the last), so that
// the reply's slot is given back.
async function readOpenStream(part: (i: number) => Promise<string>, fields: unknown, sharedFields: unknown) {
  let failed = !Array.isArray(fields) || !Array.isArray(sharedFields);
  const shared: Record<string, unknown[]> = {};
  if (!failed) for (const f of sharedFields as unknown[]) shared[String(f)] = [];
  const decodeValues = failed ? null : valuesDecoder({ fields: fields as string[], shared });
  const coming: Promise<string>[] = [];
  let next = 0;
  const more = () => coming.push(quiet(part(next++)));
  for (let k = 0; k < ROW_PARTS_IN_FLIGHT; k++) more();
  const lists: unknown[][] = [];
  let last: StreamPart | null = null;
  let taskStart = performance.now();
  const yieldIfLong = async () => {
    if (performance.now() - taskStart < ROW_TASK_MS) return;
    await nextTask();
    taskStart = performance.now();
  };
  while (last === null) {
    let text: string;
    const asked = performance.now();
    try {
      text = await coming.shift()!;
    } catch {
      failed = true;
      break;
    }
    // A part not yet in when asked for arrives in a task of its own.
    if (performance.now() - asked > 1) taskStart = performance.now();
    await yieldIfLong();
    let read: StreamPart;
    try {
      read = JSON.parse(text) as StreamPart;
    } catch {
      failed = true;
      more();
      continue;
    }
    if (read === null || typeof read !== "object") read = {};
    if ("end" in read || "error" in read) {
      last = read;
      break;
    }
    more();
    if (failed) continue;
    try {
      for (const [f, texts] of Object.entries(read.shared ?? {})) {
        const list = shared[f];
        // A shared list of texts is held by every record that has it (store/tableRecords.ts).
        for (const item of texts) list.push(typeof item === "object" && item !== null ? Object.freeze(item) : item);
      }
      await yieldIfLong();
      lists.push(decodeValues!(read.values as unknown[]));
    } catch {
      failed = true;
    }
  }
  if (last !== null && "error" in last) throw last.error;
  if (failed || last === null) throw UNREADABLE;
  const all = ([] as unknown[]).concat(...lists);
  if (last.table === true) return all;
  const record = last.end as Partial<RecordWithRows> | null;
  if (record === null || typeof record !== "object") throw UNREADABLE;
  delete record.fields;
  delete record.shared;
  record.rows = all;
  return record;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

/** What of the page's window the bridge uses. */
export interface BridgeWindow {
  top: unknown;
  location: { protocol: string; host: string };
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  fetch(url: string): Promise<PartResponse>;
}

/** Where the bridge is installed and how it reaches the back end; the desktop layer fills these in. */
export interface BridgeSettings {
  secret: string;
  scheme: string;
  host: string;
  handler: string;
  replyPath: string;
}

/** Defines `__TAVRINE_IPC__` in the application's own top frame; anywhere else it does nothing. */
export function installBridge(win: BridgeWindow, settings: BridgeSettings) {
  if (win !== win.top || win.location.protocol !== settings.scheme + ":" || win.location.host !== settings.host) return;
  const channel = win.webkit?.messageHandlers?.[settings.handler];
  if (!channel) return;
  const post: PostMessage = channel.postMessage.bind(channel);
  const replyUrl = settings.scheme + "://" + settings.host + settings.replyPath;
  // The page's own fetch, looked up at each call.
  const invoke = makeInvoke(settings.secret, post, schemeParts((url) => win.fetch(url), replyUrl));
  Object.defineProperty(win, "__TAVRINE_IPC__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}
