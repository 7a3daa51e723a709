import { describe, expect, it } from "vitest";
import { CSV_TOO_SHORT, readCsv, splitCsvRecords } from "./csvParse";

const lines = (text: string) => splitCsvRecords(text).map((record) => record.line);
const cells = (text: string) => splitCsvRecords(text).map((record) => record.cells);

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
  ])("%s", (_name, text, expected) => {
    expect(cells(text)).toEqual(expected);
  });

  it("numbers each record by the file line it starts on, counting blank lines and quoted line breaks", () => {
    const text = '\uFEFFDate,Memo\r\n\r\n   \r\n2024-01-02,"two\nlines"\n2024-01-03,plain\n';
    expect(lines(text)).toEqual([1, 4, 6]);
  });

  it("confines a quote left open to its own line", () => {
    const text = 'Date,Memo,Amount\n2024-01-01,"broken,10\n2024-01-02,fine,20';
    expect(splitCsvRecords(text)).toEqual([
      { line: 1, cells: ["Date", "Memo", "Amount"] },
      { line: 2, cells: ["2024-01-01", "broken,10"] },
      { line: 3, cells: ["2024-01-02", "fine", "20"] },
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
      rows: [{ line: 2, cells: ["2024-01-01", "5"] }],
    });
  });
});
