// Splitting CSV text into records and cells. Bank and money-manager exports differ in the details
// (line ends, a byte-order mark, quoted text with commas, quotes and line breaks inside), so the
// reader is lenient where that loses nothing: every cell is trimmed, blank lines are dropped, and
// each record remembers the file line it starts on so that messages can point back into the file.

export interface CsvRecord {
  /** 1-based line of the file where the record starts (blank lines and the header counted). */
  line: number;
  cells: string[];
}

export const CSV_TOO_SHORT = "CSV must contain a header line and at least one data row.";

export type CsvReadResult =
  | { ok: true; headers: string[]; rows: CsvRecord[] }
  | { ok: false; error: string };

const BOM = "\uFEFF";
const QUOTE = '"';

/**
 * One pass over the text. A quote opens a quoted cell only where the cell has nothing but blanks
 * so far; inside it a doubled quote stands for one quote and commas are text. A quote anywhere else
 * is an ordinary character (exports write inch marks and the like unescaped). With
 * `quotedLineBreaks` off, a line end always ends the record, even inside quotes.
 */
function scan(text: string, quotedLineBreaks: boolean): { records: CsvRecord[]; unterminated: boolean } {
  const records: CsvRecord[] = [];
  let line = 1;
  let recordLine = 1;
  let cells: string[] = [];
  let cell = "";
  let inQuotes = false;
  let blank = true;

  const endCell = () => {
    cells.push(cell.trim());
    cell = "";
  };
  const endRecord = () => {
    endCell();
    if (!blank) records.push({ line: recordLine, cells });
    cells = [];
    blank = true;
    inQuotes = false;
  };

  const start = text.startsWith(BOM) ? 1 : 0;
  for (let i = start; i < text.length; i++) {
    const ch = text[i];
    const lineBreak = ch === "\n" || (ch === "\r" && text[i + 1] === "\n");

    if (inQuotes) {
      if (ch === QUOTE) {
        if (text[i + 1] === QUOTE) {
          cell += QUOTE;
          i++;
        } else {
          inQuotes = false;
        }
        continue;
      }
      if (!lineBreak || quotedLineBreaks) {
        if (ch === "\r" && lineBreak) continue; // the "\n" that follows is kept
        if (ch === "\n") line++;
        cell += ch;
        continue;
      }
      // A line end inside quotes while line breaks may not be quoted: it ends the record below.
    }

    if (lineBreak) {
      if (ch === "\r") i++;
      endRecord();
      line++;
      recordLine = line;
      continue;
    }
    if (blank && !/\s/.test(ch)) blank = false;
    if (ch === QUOTE && cell.trim() === "") {
      cell = "";
      inQuotes = true;
    } else if (ch === ",") {
      endCell();
    } else {
      cell += ch;
    }
  }
  const unterminated = inQuotes;
  endRecord();
  return { records, unterminated };
}

/**
 * The records of a CSV text. A quote left open at the end of the text would otherwise swallow
 * every line after it into one cell, so such a text is read again with each line as a record of
 * its own; only the damaged line is then wrong.
 */
export function splitCsvRecords(text: string): CsvRecord[] {
  const first = scan(text, true);
  return first.unterminated ? scan(text, false).records : first.records;
}

/** Header cells and data records, or the message for a text without a header and a data row. */
export function readCsv(text: string): CsvReadResult {
  const records = splitCsvRecords(text);
  if (records.length < 2) return { ok: false, error: CSV_TOO_SHORT };
  return { ok: true, headers: records[0].cells, rows: records.slice(1) };
}
