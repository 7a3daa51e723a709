// Reading a CSV text into records and cells. Bank and money-manager exports differ in the details
// (LF, CRLF or CR line ends, a byte-order mark, quoted text with commas, quotes and line breaks inside),
// so the reader is lenient where that loses nothing: every cell is trimmed and blank lines are dropped.
// The text is read in one pass, and each character costs the same however long its cell or the file
// is, so a file of any shape is read in time proportional to its length.

/** The cells of one record. */
export type CsvRecord = string[];

export const CSV_TOO_SHORT = "CSV must contain a header line and at least one data row.";

/** The most header cells the page maps: each becomes a choice in six column pickers. */
export const MAX_HEADER_COLUMNS = 1000;
export const TOO_MANY_COLUMNS = `The header line has more than ${MAX_HEADER_COLUMNS.toLocaleString("en-US")} columns: files with more cannot be imported.`;

export type CsvReadResult =
  | { ok: true; headers: string[]; rows: CsvRecord[] }
  | { ok: false; error: string };

const BOM = "\uFEFF";
const QUOTE = '"';

// Where the text starts: after its byte-order mark, if it has one.
const textStart = (text: string) => (text.startsWith(BOM) ? 1 : 0);
const isLineBreak = (ch: string) => ch === "\n" || ch === "\r";
// The characters String.prototype.trim removes; the common ones are decided without a pattern.
const isBlank = (ch: string) => ch === " " || ch === "\t" || ((ch < " " || ch > "~") && /\s/.test(ch));

/**
 * Records from characters fed one at a time. A quote opens a quoted cell only where the cell has
 * nothing but blanks so far; inside it a doubled quote stands for one quote and commas are text. A
 * quote anywhere else is an ordinary character (exports write inch marks and the like unescaped). With
 * `quotedLineBreaks` off, a line end always ends the record, even inside quotes.
 */
class RecordScanner {
  readonly records: CsvRecord[] = [];
  cells: string[] = [];
  cell = "";
  /** The cell holds more than blanks: a quote there is text, not the start of a quoted cell. */
  private cellHasText = false;
  /** Nothing but blanks on this line so far: a blank line is dropped. */
  private blank = true;
  inQuotes = false;
  /** A quote inside quotes: a doubled quote if the next character is one too, else the end of the quoted text. */
  private quotePending = false;
  /** A CR just ended a line or became a line break in a cell: an LF right after it belongs to it. */
  private lineFeedPending = false;

  constructor(private readonly quotedLineBreaks: boolean) {}

  /** The scanner is inside quotes and has not yet seen whether they close. */
  get openQuote(): boolean {
    return this.inQuotes && !this.quotePending;
  }

  /** Continue after a CR that something else already took as a line end. */
  skipLineFeed() {
    this.lineFeedPending = true;
  }

  feed(ch: string) {
    if (this.lineFeedPending) {
      this.lineFeedPending = false;
      if (ch === "\n") return;
    }
    if (this.quotePending) {
      this.quotePending = false;
      if (ch === QUOTE) {
        this.append(QUOTE);
        return;
      }
      this.inQuotes = false;
    }
    const lineBreak = isLineBreak(ch);
    if (this.inQuotes) {
      if (ch === QUOTE) {
        this.quotePending = true;
        return;
      }
      if (!lineBreak) {
        this.append(ch);
        return;
      }
      if (this.quotedLineBreaks) {
        // Inside a cell every kind of line end becomes "\n".
        this.append("\n");
        this.lineFeedPending = ch === "\r";
        return;
      }
      // A line end inside quotes while line breaks may not be quoted: it ends the record below.
    }

    if (lineBreak) {
      this.lineFeedPending = ch === "\r";
      this.endRecord();
      return;
    }
    if (this.blank && !isBlank(ch)) this.blank = false;
    if (ch === QUOTE && !this.cellHasText) {
      this.cell = "";
      this.inQuotes = true;
    } else if (ch === ",") {
      this.endCell();
    } else {
      this.append(ch);
    }
  }

  finish(): CsvRecord[] {
    this.endRecord();
    return this.records;
  }

  private append(ch: string) {
    this.cell += ch;
    if (!this.cellHasText && !isBlank(ch)) this.cellHasText = true;
  }

  private endCell() {
    this.cells.push(this.cell.trim());
    this.cell = "";
    this.cellHasText = false;
  }

  private endRecord() {
    this.endCell();
    if (!this.blank) this.records.push(this.cells);
    this.cells = [];
    this.blank = true;
    this.inQuotes = false;
    this.quotePending = false;
  }
}

/**
 * The records of a CSV text. A quote left open at the end of the text would swallow every line after
 * it into one cell, so from the first line end inside a quoted cell a second scanner reads on as if
 * that line end closed the record; it is dropped when the quote closes, and its records replace the
 * swallowed cell when the text ends with the quote still open. Only the damaged line is then wrong.
 */
export function splitCsvRecords(text: string, onProgress?: (done: number) => void, every = 1 << 20): CsvRecord[] {
  const main = new RecordScanner(true);
  // What main held when the fallback started: main adds no cell while it is inside the quotes, so the
  // arrays are shared rather than copied, and the cut record is only built if it is ever used.
  let lineByLine: { cellsBefore: readonly string[]; openCell: string; rest: RecordScanner } | null = null;
  let untilProgress = every;
  for (let i = textStart(text); i < text.length; i++) {
    const ch = text[i];
    if (onProgress && --untilProgress === 0) {
      untilProgress = every;
      onProgress(i);
    }
    if (lineByLine) {
      lineByLine.rest.feed(ch);
    } else if (main.openQuote && isLineBreak(ch)) {
      const rest = new RecordScanner(false);
      if (ch === "\r") rest.skipLineFeed();
      lineByLine = { cellsBefore: main.cells, openCell: main.cell, rest };
    }
    main.feed(ch);
    if (lineByLine && !main.inQuotes) lineByLine = null;
  }
  if (lineByLine && main.openQuote) {
    const cutRecord = [...lineByLine.cellsBefore, lineByLine.openCell.trim()];
    return [...main.records, cutRecord, ...lineByLine.rest.finish()];
  }
  return main.finish();
}

/**
 * How many cells the first non-blank line holds, counted no further than `limit + 1`: a header line of a
 * million columns is refused without reading the rest of it or of the file.
 */
export function firstLineColumnCount(text: string, limit: number): number {
  const scanner = new RecordScanner(false);
  for (let i = textStart(text); i < text.length; i++) {
    scanner.feed(text[i]);
    if (scanner.records.length > 0) return scanner.records[0].length;
    if (scanner.cells.length > limit) return scanner.cells.length;
  }
  return scanner.finish()[0]?.length ?? 0;
}

/** Header cells and data records, or the message for a text the page cannot take; `onProgress` is told
 * every `every` characters how far the reading is. */
export function readCsv(text: string, onProgress?: (done: number) => void, every?: number): CsvReadResult {
  if (firstLineColumnCount(text, MAX_HEADER_COLUMNS) > MAX_HEADER_COLUMNS) return { ok: false, error: TOO_MANY_COLUMNS };
  const records = splitCsvRecords(text, onProgress, every);
  if (records.length < 2) return { ok: false, error: CSV_TOO_SHORT };
  return { ok: true, headers: records[0], rows: records.slice(1) };
}
