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

/**
 * The text of a loaded file. A UTF-16 byte-order mark names its byte order. Otherwise UTF-8, and a file
 * that is not valid UTF-8 is read as Windows-1252 (many banks still export it, with accented letters as
 * single bytes) instead of losing those letters. The decoders drop the byte-order mark.
 */
export function decodeCsvFile(bytes: ArrayBuffer | Uint8Array): string {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (view[0] === 0xff && view[1] === 0xfe) return new TextDecoder("utf-16le").decode(view);
  if (view[0] === 0xfe && view[1] === 0xff) return new TextDecoder("utf-16be").decode(view);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(view);
  } catch {
    return new TextDecoder("windows-1252").decode(view);
  }
}

/** The file's text, or why it is not read. */
export async function readCsvFile(file: Blob): Promise<CsvFileReading> {
  if (file.size > MAX_FILE_BYTES) return { ok: false, error: fileTooLargeMessage(file.size) };
  return { ok: true, text: decodeCsvFile(await file.arrayBuffer()) };
}
