// One chosen file from its bytes to the rows an import sends, kept where it was read (a worker, so that
// the page keeps drawing while a file of a million rows is read): the page asks for what it shows (the
// counts, the rows in sight) and for the rows to send one part at a time, and never holds the file itself.
import type { DateFormat } from "../../format";
import type { CategoryKind, CsvParsedRow } from "../../store/types";
import { MAX_FILE_BYTES, decodeCsvBytes, fileTooLargeMessage } from "./csvFile";
import {
  invalidRowMessages,
  isOwnExport,
  previewRows,
  rowsToSend,
  toDataRowMessages,
  type ColumnMapping,
  type PreviewRow,
} from "./csvImportModel";
import { notKeptNotice } from "./csvNotKept";
import { readCsv, type CsvRecord } from "./csvParse";

/** What a file is read with besides its own text. */
export interface PreviewSettings {
  mapping: ColumnMapping;
  fallbackType: CategoryKind;
  /** "YYYY-MM-DD": the date of rows without one. */
  today: string;
  dateSetting: DateFormat;
  /** The target account's currency. */
  currency: string;
}

export type CsvSource = { file: Blob } | { text: string };

export type Progress = { phase: "reading" | "checking"; done: number; total: number };

export type OpenResult = { ok: true; headers: string[]; rowCount: number } | { ok: false; error: string };

export interface PreviewSummary {
  total: number;
  validCount: number;
  invalidCount: number;
  notKept: string | null;
}

export interface ImportPart {
  rows: CsvParsedRow[];
  /** Rows of the parts before this one. */
  rowsBefore: number;
  last: boolean;
}

// A call may send at most 32 MiB (the bridge refuses more). Parts stay far below it, so one part costs
// the page a short moment to send; a row larger than a part travels alone.
export const PART_BYTES = 1024 * 1024;
export const CALL_BYTES = 32 * 1024 * 1024;
/** The room a part's call needs besides its rows. */
const CALL_ENVELOPE_BYTES = 4096;
const PROGRESS_EVERY = 1 << 20;

/** Bytes of `text` in UTF-8, the form the bridge sends (a lone surrogate is sent as three bytes). */
export function utf8Length(text: string): number {
  let bytes = text.length;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) continue;
    bytes += code < 0x800 ? 1 : 2;
    // A surrogate pair is four bytes: two for each half.
    if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i++;
    }
  }
  return bytes;
}

// In the bridge's own unit (2^20 bytes), rounded up so that a row over the bound never reads as equal to it.
const megabytes = (bytes: number) => String(Math.ceil(bytes / 104_857.6) / 10);

/**
 * The first record whose text could not be sent in one call, as the refusal of the file: any row of it,
 * however the columns are mapped, would travel in a part of its own and still be over the bound.
 */
function tooLargeRecord(records: readonly CsvRecord[], callBytes: number): string | null {
  const room = callBytes - CALL_ENVELOPE_BYTES;
  for (let i = 0; i < records.length; i++) {
    let chars = 0;
    for (const cell of records[i]) chars += cell.length;
    // A character is at most six bytes as JSON ("\u001f"): only a long record needs counting.
    if (chars * 6 <= room) continue;
    const bytes = utf8Length(JSON.stringify(records[i]));
    if (bytes > room) {
      return `Row ${i + 1} of the file holds ${megabytes(bytes)} MB of text: a row over ${megabytes(callBytes)} MB cannot be imported.`;
    }
  }
  return null;
}

export class CsvSessionCore {
  /** `partBytes`: the most bytes of rows one part carries; `callBytes`: the most one call may send. */
  constructor(
    private readonly partBytes = PART_BYTES,
    private readonly callBytes = CALL_BYTES,
  ) {}

  private headers: string[] = [];
  private records: CsvRecord[] = [];
  private preview: PreviewRow[] = [];
  private numbers: number[] = [];
  private sendable: CsvParsedRow[] = [];
  private partStart = 0;

  async open(source: CsvSource, onProgress: (progress: Progress) => void): Promise<OpenResult> {
    this.clear();
    let text: string;
    if ("file" in source) {
      if (source.file.size > MAX_FILE_BYTES) return { ok: false, error: fileTooLargeMessage(source.file.size) };
      const reading = decodeCsvBytes(new Uint8Array(await source.file.arrayBuffer()));
      if (!reading.ok) return reading;
      text = reading.text;
    } else {
      text = source.text;
    }
    const total = text.length;
    const read = readCsv(text, (done) => onProgress({ phase: "reading", done, total }), PROGRESS_EVERY);
    if (!read.ok) return read;
    const refusal = tooLargeRecord(read.rows, this.callBytes);
    if (refusal) return { ok: false, error: refusal };
    this.headers = read.headers;
    this.records = read.rows;
    return { ok: true, headers: read.headers, rowCount: read.rows.length };
  }

  previewWith(settings: PreviewSettings, onProgress: (progress: Progress) => void): PreviewSummary {
    const ownExport = isOwnExport(this.headers);
    const total = this.records.length;
    this.preview = previewRows(this.records, settings.mapping, settings.fallbackType, settings.today, settings.dateSetting, ownExport,
      (done) => onProgress({ phase: "checking", done, total }));
    const sent = rowsToSend(this.preview);
    this.sendable = sent.rows;
    this.numbers = sent.numbers;
    this.partStart = 0;
    return {
      total,
      validCount: sent.rows.length,
      invalidCount: total - sent.rows.length,
      notKept: notKeptNotice(this.headers, this.records, this.preview, settings.currency),
    };
  }

  rows(start: number, end: number): PreviewRow[] {
    return this.preview.slice(start, end);
  }

  /** The next part of the rows to send; `first` starts again from the first row. */
  nextPart(first: boolean): ImportPart {
    if (first) this.partStart = 0;
    const start = this.partStart;
    let end = start;
    let bytes = 0;
    while (end < this.sendable.length) {
      const size = utf8Length(JSON.stringify(this.sendable[end])) + 1;
      if (end > start && bytes + size > this.partBytes) break;
      bytes += size;
      end++;
    }
    this.partStart = end;
    return { rows: this.sendable.slice(start, end), rowsBefore: start, last: end >= this.sendable.length };
  }

  /** The whole failure list: the page's own messages first, then the back end's, by data row. */
  failures(backend: readonly string[]): string[] {
    return [...invalidRowMessages(this.preview), ...toDataRowMessages(backend, this.numbers)];
  }

  clear() {
    this.headers = [];
    this.records = [];
    this.preview = [];
    this.numbers = [];
    this.sendable = [];
    this.partStart = 0;
  }
}
