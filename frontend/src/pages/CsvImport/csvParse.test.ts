import { describe, expect, it } from "vitest";
import { CSV_TOO_SHORT, decodeCsvFile, readCsv, splitCsvRecords } from "./csvParse";

const cells = (text: string) => splitCsvRecords(text);

describe("splitting CSV text", () => {
  it.each([
    ["quoted cell holding a comma", 'Date,Payee,Amount\n2024-01-05,"Smith, John",45.00', [["Date", "Payee", "Amount"], ["2024-01-05", "Smith, John", "45.00"]]],
    ["doubled quotes inside a quoted cell", 'Note\n"12"" monitor, ""Pro"""', [["Note"], ['12" monitor, "Pro"']]],
    ["byte-order mark and CRLF line ends", "\uFEFFDate,Amount\r\n2024-01-01,10\r\n", [["Date", "Amount"], ["2024-01-01", "10"]]],
    ["blanks around cells and a quoted cell after a blank", ' Date , Note \n 2024-01-01 ,  "  Rent, March " ', [["Date", "Note"], ["2024-01-01", "Rent, March"]]],
    ["trailing comma gives an empty last cell", "a,b,\n1,2,", [["a", "b", ""], ["1", "2", ""]]],
    ["an unescaped inch mark inside a cell is text", 'Item,Amount\nTV 55" screen,499', [["Item", "Amount"], ['TV 55" screen', "499"]]],
    ["a line break inside quotes stays in the cell", 'Date,Memo\r\n2024-01-02,"line one\r\nline two"', [["Date", "Memo"], ["2024-01-02", "line one\nline two"]]],
    ["semicolons do not separate cells", "Date;Amount\n2024-01-01;10", [["Date;Amount"], ["2024-01-01;10"]]],
    ["CR-only line ends, also inside quotes", 'Date,Memo\r2024-01-02,"one\rtwo"\r\r2024-01-03,x\r', [["Date", "Memo"], ["2024-01-02", "one\ntwo"], ["2024-01-03", "x"]]],
    ["LF, CRLF and CR mixed in one text", "a\nb\r\nc\rd", [["a"], ["b"], ["c"], ["d"]]],
  ])("%s", (_name, text, expected) => {
    expect(cells(text)).toEqual(expected);
  });

  it("drops blank lines but keeps a quoted line break inside its record", () => {
    const text = '\uFEFFDate,Memo\r\n\r\n   \r\n2024-01-02,"two\nlines"\n2024-01-03,plain\n';
    expect(cells(text)).toEqual([["Date", "Memo"], ["2024-01-02", "two\nlines"], ["2024-01-03", "plain"]]);
  });

  it("confines a quote left open to its own line", () => {
    const text = 'Date,Memo,Amount\n2024-01-01,"broken,10\n2024-01-02,fine,20';
    expect(splitCsvRecords(text)).toEqual([
      ["Date", "Memo", "Amount"],
      ["2024-01-01", "broken,10"],
      ["2024-01-02", "fine", "20"],
    ]);
  });
});

describe("reading a CSV file", () => {
  it.each([
    ["a header alone", "Date,Amount,Type"],
    ["a header and blank lines", "Date,Amount\n\n  \r\n"],
    ["nothing", ""],
  ])("refuses %s", (_name, text) => {
    expect(readCsv(text)).toEqual({ ok: false, error: CSV_TOO_SHORT });
  });

  it("takes the first record as the header line", () => {
    expect(readCsv("Date,Amount\n2024-01-01,5")).toEqual({
      ok: true,
      headers: ["Date", "Amount"],
      rows: [["2024-01-01", "5"]],
    });
  });
});

describe("decoding a loaded file", () => {
  const bytes = (...values: number[]) => new Uint8Array(values);
  it.each([
    ["UTF-8 with its byte-order mark", bytes(0xef, 0xbb, 0xbf, 0x43, 0x61, 0x66, 0xc3, 0xa9), "Café"],
    ["plain ASCII", bytes(0x31, 0x2c, 0x32), "1,2"],
    // "Café,Müller" as Windows-1252 writes it (é is 0xE9, ü 0xFC), which is not valid UTF-8. The euro
    // sign (0x80) is left to the end-to-end test: the decoder of the page tests' platform reads that
    // byte range as Latin-1, the web view as Windows-1252.
    ["Windows-1252", bytes(0x43, 0x61, 0x66, 0xe9, 0x2c, 0x4d, 0xfc, 0x6c, 0x6c, 0x65, 0x72), "Café,Müller"],
  ])("%s", (_name, file, text) => {
    expect(decodeCsvFile(file)).toBe(text);
  });
});
