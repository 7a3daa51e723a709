// The messages between the page and the worker that holds the chosen file (csvSessionCore.ts). Each
// request carries an id; the worker answers it once, with a value or an error text, after any number of
// progress messages. Requests are served one after the other, in the order they came.
import type { CsvParsedRow } from "../../store/types";
import type { PreviewRow } from "./csvImportModel";
import type { CsvSessionCore, CsvSource, ImportPart, OpenResult, PreviewSettings, PreviewSummary, Progress } from "./csvSessionCore";

export type CsvRequest =
  | { op: "open"; source: CsvSource }
  | { op: "preview"; settings: PreviewSettings }
  | { op: "rows"; start: number; end: number }
  | { op: "part"; first: boolean }
  | { op: "failures"; backend: string[] };

/** What each request is answered with. */
export interface CsvAnswers {
  open: OpenResult;
  preview: PreviewSummary;
  rows: PreviewRow[];
  part: ImportPart;
  failures: string[];
}

export type CsvRequestMessage = { id: number } & CsvRequest;
export type CsvReplyMessage =
  | { id: number; progress: Progress }
  | { id: number; value: unknown }
  | { id: number; error: string };

export type { CsvParsedRow };

/** The worker's side: answers each request from `core`, in order. */
export function serveCsvSession(core: CsvSessionCore, post: (message: CsvReplyMessage) => void) {
  let queue: Promise<void> = Promise.resolve();
  const answer = async (request: CsvRequestMessage): Promise<unknown> => {
    const progress = (p: Progress) => post({ id: request.id, progress: p });
    switch (request.op) {
      case "open":
        return core.open(request.source, progress);
      case "preview":
        return core.previewWith(request.settings, progress);
      case "rows":
        return core.rows(request.start, request.end);
      case "part":
        return core.nextPart(request.first);
      case "failures":
        return core.failures(request.backend);
    }
  };
  return (request: CsvRequestMessage) => {
    queue = queue.then(async () => {
      try {
        post({ id: request.id, value: await answer(request) });
      } catch (err) {
        post({ id: request.id, error: err instanceof Error ? err.message : String(err) });
      }
    });
  };
}
