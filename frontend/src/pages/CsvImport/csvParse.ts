// Reading a CSV file into records and cells. Bank and money-manager exports differ in the details
// (their text encoding, LF, CRLF or CR line ends, a byte-order mark, quoted text with commas, quotes
// and line breaks inside), so the reader is lenient where that loses nothing: every cell is trimmed
// and blank lines are dropped.

/** The cells of one record. */
export type CsvRecord = string[];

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
    if (!blank) records.push(cells);
    cells = [];
    blank = true;
    inQuotes = false;
  };

  const start = text.startsWith(BOM) ? 1 : 0;
  for (let i = start; i < text.length; i++) {
    const ch = text[i];
    const lineBreak = ch === "\n" || ch === "\r";
    // CRLF is one line end; inside a cell every line end becomes "\n".
    const crlf = ch === "\r" && text[i + 1] === "\n";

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
        if (crlf) i++;
        cell += lineBreak ? "\n" : ch;
        continue;
      }
      // A line end inside quotes while line breaks may not be quoted: it ends the record below.
    }

    if (lineBreak) {
      if (crlf) i++;
      endRecord();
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
  return { ok: true, headers: records[0], rows: records.slice(1) };
}

/**
 * The text of a loaded file. Many banks still export Windows-1252, where accented letters are single
 * bytes that UTF-8 cannot read; a file that is not valid UTF-8 is read as Windows-1252 instead of
 * losing those letters.
 */
export function decodeCsvFile(bytes: ArrayBuffer | Uint8Array): string {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}
