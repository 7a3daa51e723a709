import { describe, expect, it } from "vitest";
import { CSV_TOO_SHORT, MAX_HEADER_COLUMNS, TOO_MANY_COLUMNS, readCsv, splitCsvRecords } from "./csvParse";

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

/**
 * The work a read does, counted rather than timed: every character it takes from the text, plus the
 * length of every string that a string or pattern method of it goes over. A parser that looks again at
 * what it has already read (trimming the cell so far at every quote) shows up here as a count that grows
 * with the square of the length.
 */
function countWork(text: string, read: (text: string) => unknown): number {
  let work = 0;
  const counted = new Proxy(Object(text) as object, {
    get(target, key) {
      if (typeof key === "string" && key.charCodeAt(0) >= 48 && key.charCodeAt(0) <= 57) work++;
      const value: unknown = Reflect.get(target, key);
      return typeof value === "function" ? (value as (...args: unknown[]) => unknown).bind(text) : value;
    },
  }) as unknown as string;

  const restores: Array<() => void> = [];
  const meter = <T extends object>(proto: T, name: keyof T & string, weigh: (self: unknown, args: unknown[], result: unknown) => number) => {
    const original = proto[name] as (...args: unknown[]) => unknown;
    (proto as Record<string, unknown>)[name] = function (this: unknown, ...args: unknown[]) {
      const result = original.apply(this, args);
      work += weigh(this, args, result);
      return result;
    };
    restores.push(() => ((proto as Record<string, unknown>)[name] = original));
  };
  const ownLength = (self: unknown) => String(self).length;
  for (const name of ["trim", "trimStart", "trimEnd", "toLowerCase", "toUpperCase", "indexOf", "lastIndexOf", "includes", "split", "replace", "replaceAll", "search", "match"] as const) {
    meter(String.prototype, name, ownLength);
  }
  for (const name of ["slice", "substring"] as const) meter(String.prototype, name, (_self, _args, result) => String(result).length);
  for (const name of ["startsWith", "endsWith"] as const) meter(String.prototype, name, (_self, args) => String(args[0]).length);
  for (const name of ["exec", "test"] as const) meter(RegExp.prototype, name, (_self, args) => String(args[0]).length);
  try {
    read(counted);
  } finally {
    restores.forEach((restore) => restore());
  }
  return work;
}

describe("the cost of reading", () => {
  it("reads one cell of 80,000 quote pairs whole, in work proportional to its length", () => {
    const cell = 'x"'.repeat(80_000);
    const text = `Date,Note\n2024-01-01,${cell}`;
    let records: unknown;
    const work = countWork(text, (counted) => (records = splitCsvRecords(counted)));
    expect(records).toEqual([["Date", "Note"], ["2024-01-01", cell]]);
    expect(work).toBeLessThan(3 * text.length);
  });

  it.each([
    ["a cell of unquoted quotes", (n: number) => `Note\n${'x"'.repeat(n)}`],
    ["a quoted cell of doubled quotes", (n: number) => `Note\n"${'x""'.repeat(n)}"`],
    ["a quote left open over many lines", (n: number) => `Note\n"${"a\n".repeat(n)}`],
    ["a record of many quoted line breaks", (n: number) => `Note\n${'"a\nb",'.repeat(n)}`],
    ["many short records", (n: number) => `Date,Amount\n${"2024-01-01,5\r\n".repeat(n)}`],
  ])("grows in step with the length for %s", (_name, textOf) => {
    const work = (n: number) => countWork(textOf(n), splitCsvRecords);
    const [single, double] = [work(5_000), work(10_000)];
    expect(double / single).toBeLessThan(2.2);
    expect(single).toBeLessThan(3 * textOf(5_000).length);
  });
});

describe("refusing a header of too many columns", () => {
  const header = (columns: number) => Array.from({ length: columns }, (_, i) => `c${i}`).join(",");

  it("takes a header of exactly the most columns", () => {
    const read = readCsv(`${header(MAX_HEADER_COLUMNS)}\n1`);
    expect(read.ok && read.headers.length).toBe(MAX_HEADER_COLUMNS);
  });

  it("refuses one column more, with a text that names the bound, its thousands grouped", () => {
    const read = readCsv(`${header(MAX_HEADER_COLUMNS + 1)}\n1`);
    expect(read).toEqual({ ok: false, error: TOO_MANY_COLUMNS });
    expect(TOO_MANY_COLUMNS).toContain(`more than ${new Intl.NumberFormat("en-US").format(MAX_HEADER_COLUMNS)} columns`);
  });

  it("refuses a header of a million columns from the start of its first line alone", () => {
    const text = `${header(1_000_000)}\n${"1,".repeat(1_000_000)}`;
    let result: unknown;
    const work = countWork(text, (counted) => (result = readCsv(counted)));
    expect(result).toEqual({ ok: false, error: TOO_MANY_COLUMNS });
    // The first 1,001 cells are some 6,000 characters of a text of over 10 million.
    expect(work).toBeLessThan(10_000);
  });
});
