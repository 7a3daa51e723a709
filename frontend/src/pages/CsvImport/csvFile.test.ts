import { describe, expect, it, vi } from "vitest";
import { UTF16_BROKEN, decodeCsvBytes, decodeCsvFile, readCsvFile } from "./csvFile";

describe("decoding a loaded file", () => {
  const bytes = (...values: number[]) => new Uint8Array(values);
  // "Date,Amount\n1,€5" in UTF-16, each way round, after its byte-order mark.
  const utf16 = (littleEndian: boolean, mark = true, text = "Date,Amount\n1,\u20ac5") => {
    const units = mark ? `\ufeff${text}` : text;
    const out = new Uint8Array(units.length * 2);
    const view = new DataView(out.buffer);
    for (let i = 0; i < units.length; i++) view.setUint16(i * 2, units.charCodeAt(i), littleEndian);
    return out;
  };
  it.each([
    ["UTF-8 with its byte-order mark", bytes(0xef, 0xbb, 0xbf, 0x43, 0x61, 0x66, 0xc3, 0xa9), "Café"],
    ["plain ASCII", bytes(0x31, 0x2c, 0x32), "1,2"],
    // "Café,Müller" as Windows-1252 writes it (é is 0xE9, ü 0xFC), which is not valid UTF-8. The euro
    // sign (0x80) is left to the end-to-end test: the decoder of the page tests' platform reads that
    // byte range as Latin-1, the web view as Windows-1252.
    ["Windows-1252", bytes(0x43, 0x61, 0x66, 0xe9, 0x2c, 0x4d, 0xfc, 0x6c, 0x6c, 0x65, 0x72), "Café,Müller"],
    ["UTF-16 little-endian", utf16(true), "Date,Amount\n1,\u20ac5"],
    ["UTF-16 big-endian", utf16(false), "Date,Amount\n1,\u20ac5"],
    // Without a mark the NUL beside each ASCII letter tells UTF-16 and its byte order.
    ["UTF-16 little-endian without a mark", utf16(true, false), "Date,Amount\n1,\u20ac5"],
    ["UTF-16 big-endian without a mark", utf16(false, false), "Date,Amount\n1,\u20ac5"],
    ["UTF-16 without a mark, mostly not ASCII", utf16(true, false, "Café,Müller,Ελλάδα,Ωμέγα,1"), "Café,Müller,Ελλάδα,Ωμέγα,1"],
    // One NUL in UTF-8 text is no pattern.
    ["UTF-8 holding a NUL", bytes(0x31, 0x00, 0x2c, 0x32, 0x2c, 0x33), "1\u0000,2,3"],
  ])("%s", (_name, file, text) => {
    expect(decodeCsvFile(file)).toBe(text);
  });

  it("refuses UTF-16 text without a mark whose characters are broken, by its encoding", () => {
    // A high surrogate followed by an ASCII letter, which no UTF-16 writer makes.
    const broken = utf16(true, false, "Date,Amount\n\ud800x,5");
    expect(decodeCsvBytes(broken)).toEqual({ ok: false, error: UTF16_BROKEN });
  });
});

describe("reading a chosen file", () => {
  // A file of the given size whose bytes are never there: reading them fails the test.
  const fileOfSize = (size: number) => {
    const arrayBuffer = vi.fn(async () => new TextEncoder().encode("Date,Amount\n2024-01-01,5").buffer);
    return { file: { size, arrayBuffer } as unknown as Blob, arrayBuffer };
  };

  it.each([
    [50_000_001, "The file is 50.1 MB: files over 50 MB cannot be imported."],
    [500_000_000, "The file is 500.0 MB: files over 50 MB cannot be imported."],
  ])("refuses %d bytes by the size alone, before reading any of them", async (size, message) => {
    const { file, arrayBuffer } = fileOfSize(size);
    expect(await readCsvFile(file)).toEqual({ ok: false, error: message });
    expect(arrayBuffer).not.toHaveBeenCalled();
  });

  it("reads a file of exactly 50 MB", async () => {
    const { file } = fileOfSize(50_000_000);
    expect(await readCsvFile(file)).toEqual({ ok: true, text: "Date,Amount\n2024-01-01,5" });
  });
});
