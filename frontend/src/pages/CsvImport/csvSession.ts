// The page's side of the file it is importing: a worker holds the file and answers what the page asks
// (csvSessionProtocol.ts). Where there is no worker (page tests), the same core answers on the page's
// own thread, through the same messages.
import type { PreviewRow } from "./csvImportModel";
import { CsvSessionCore, type CsvSource, type ImportPart, type OpenResult, type PreviewSettings, type PreviewSummary, type Progress } from "./csvSessionCore";
import { serveCsvSession, type CsvAnswers, type CsvReplyMessage, type CsvRequest, type CsvRequestMessage } from "./csvSessionProtocol";

export interface CsvSession {
  open(source: CsvSource, onProgress?: (progress: Progress) => void): Promise<OpenResult>;
  preview(settings: PreviewSettings, onProgress?: (progress: Progress) => void): Promise<PreviewSummary>;
  rows(start: number, end: number): Promise<PreviewRow[]>;
  /** The next part of the rows to send (`first`: from the first row again). */
  nextPart(first: boolean): Promise<ImportPart>;
  failures(backend: string[]): Promise<string[]>;
  close(): void;
}

/** What the session talks through: a worker, or a stand-in with its methods. */
export interface CsvPort {
  postMessage(message: CsvRequestMessage): void;
  onmessage: ((event: { data: CsvReplyMessage }) => void) | null;
  onerror?: ((event: { message?: string }) => void) | null;
  terminate(): void;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
  onProgress?: (progress: Progress) => void;
}

export const WORKER_FAILED = "The CSV file could not be read: the page's file reader stopped.";

export function sessionOverPort(port: CsvPort): CsvSession {
  let nextId = 1;
  const pending = new Map<number, Pending>();
  port.onmessage = ({ data }) => {
    const waiting = pending.get(data.id);
    if (!waiting) return;
    if ("progress" in data) {
      waiting.onProgress?.(data.progress);
      return;
    }
    pending.delete(data.id);
    if ("error" in data) waiting.reject(data.error);
    else waiting.resolve(data.value);
  };
  // A worker that fails to load or dies fails every request in flight instead of leaving it waiting.
  port.onerror = (event) => {
    for (const waiting of pending.values()) waiting.reject(event.message ? `${WORKER_FAILED} (${event.message})` : WORKER_FAILED);
    pending.clear();
  };
  const ask = <K extends CsvRequest["op"]>(
    request: Extract<CsvRequest, { op: K }>,
    onProgress?: (progress: Progress) => void,
  ): Promise<CsvAnswers[K]> =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject, onProgress });
      port.postMessage({ id, ...request });
    });
  return {
    open: (source, onProgress) => ask({ op: "open", source }, onProgress),
    preview: (settings, onProgress) => ask({ op: "preview", settings }, onProgress),
    rows: (start, end) => ask({ op: "rows", start, end }),
    nextPart: (first) => ask({ op: "part", first }),
    failures: (backend) => ask({ op: "failures", backend }),
    close: () => {
      port.terminate();
      pending.clear();
    },
  };
}

/** A port whose other end is a core on this thread; messages still arrive one task later, as a worker's do. */
export function sameThreadPort(core = new CsvSessionCore()): CsvPort {
  let closed = false;
  const port: CsvPort = {
    onmessage: null,
    postMessage: (message) => {
      setTimeout(() => serve(message), 0);
    },
    terminate: () => {
      closed = true;
    },
  };
  const serve = serveCsvSession(core, (reply) => {
    setTimeout(() => {
      if (!closed) port.onmessage?.({ data: reply });
    }, 0);
  });
  return port;
}

export function createCsvSession(): CsvSession {
  if (typeof Worker === "undefined") return sessionOverPort(sameThreadPort());
  const worker = new Worker(new URL("./csvWorker.ts", import.meta.url), { type: "module", name: "csv-import" });
  return sessionOverPort(worker as unknown as CsvPort);
}
