// A chosen file into text. Banks write UTF-8, Windows-1252 or UTF-16; the text is decoded by what the
// bytes show. A file is held in memory whole while it is read, so one far larger than any statement is
// refused by its size before a byte of it is read.

/** The largest file the page reads (decimal megabytes, as file managers show sizes). */
export const MAX_FILE_BYTES = 50_000_000;

/** The refusal of a file over the limit, with its size rounded up so that it never reads as "50.0 MB". */
export function fileTooLargeMessage(bytes: number): string {
  const megabytes = (Math.ceil(bytes / 100_000) / 10).toFixed(1);
  return `The file is ${megabytes} MB: files over 50 MB cannot be imported.`;
}

export type CsvFileReading = { ok: true; text: string } | { ok: false; error: string };

export const UTF16_BROKEN = "The file is UTF-16 text with broken characters in it: save it again as UTF-8 or UTF-16 and choose it again.";

/** How many leading bytes decide whether a file without a byte-order mark is UTF-16. */
const SNIFFED_BYTES = 4096;

/**
 * The byte order of UTF-16 text without a byte-order mark, told by its NUL bytes: CSV text is mostly
 * ASCII, which UTF-16 writes as a NUL beside each letter (after it little-endian, before it big-endian),
 * while UTF-8 and Windows-1252 text holds no NUL at all.
 */
export function utf16ByteOrder(view: Uint8Array): "utf-16le" | "utf-16be" | null {
  const pairs = Math.floor(Math.min(view.length, SNIFFED_BYTES) / 2);
  if (pairs === 0) return null;
  let evenNul = 0;
  let oddNul = 0;
  for (let i = 0; i < pairs; i++) {
    if (view[2 * i] === 0) evenNul++;
    if (view[2 * i + 1] === 0) oddNul++;
  }
  // Most characters ASCII, and the NULs all on one side.
  if (oddNul * 2 >= pairs && evenNul * 10 <= oddNul) return "utf-16le";
  if (evenNul * 2 >= pairs && oddNul * 10 <= evenNul) return "utf-16be";
  return null;
}

/**
 * The text of a loaded file. A UTF-16 byte-order mark names its byte order, and so do the NUL bytes of
 * UTF-16 text written without one. Otherwise UTF-8, and a file that is not valid UTF-8 is read as
 * Windows-1252 (many banks still export it, with accented letters as single bytes) instead of losing
 * those letters. The decoders drop the byte-order mark.
 */
export function decodeCsvBytes(view: Uint8Array): CsvFileReading {
  const marked = view[0] === 0xff && view[1] === 0xfe ? "utf-16le" : view[0] === 0xfe && view[1] === 0xff ? "utf-16be" : null;
  const utf16 = marked ?? utf16ByteOrder(view);
  if (utf16) {
    try {
      return { ok: true, text: new TextDecoder(utf16, { fatal: true }).decode(view) };
    } catch {
      return { ok: false, error: UTF16_BROKEN };
    }
  }
  try {
    return { ok: true, text: new TextDecoder("utf-8", { fatal: true }).decode(view) };
  } catch {
    return { ok: true, text: new TextDecoder("windows-1252").decode(view) };
  }
}

/** The text of a file's bytes; a UTF-16 file whose characters are broken is read as well as it can be. */
export function decodeCsvFile(bytes: ArrayBuffer | Uint8Array): string {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const reading = decodeCsvBytes(view);
  if (reading.ok) return reading.text;
  return new TextDecoder(utf16ByteOrder(view) ?? "utf-16le").decode(view);
}

/** The file's text, or why it is not read. */
export async function readCsvFile(file: Blob): Promise<CsvFileReading> {
  if (file.size > MAX_FILE_BYTES) return { ok: false, error: fileTooLargeMessage(file.size) };
  return decodeCsvBytes(new Uint8Array(await file.arrayBuffer()));
}
