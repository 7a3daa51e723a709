import { describe, expect, it } from "vitest";
import { dayMonthOrder, readDate, type DayMonthOrder } from "./csvDates";

describe("reading a date cell", () => {
  it.each([
    // Year first, with any of the three separators and a time that is dropped.
    ["2024-01-15", null, "2024-01-15"],
    ["2024/1/5", null, "2024-01-05"],
    ["2024.12.31 23:59:59", null, "2024-12-31"],
    ["2024-01-15T10:30:00Z", null, "2024-01-15"],
    // Day or month first, as the file's order says.
    ["15/01/2024", "day-first", "2024-01-15"],
    ["3/15/2016", "month-first", "2016-03-15"],
    ["03.04.2024", "day-first", "2024-04-03"],
    ["03-04-2024", "month-first", "2024-03-04"],
    ["12/01/2024 10:32 AM", "day-first", "2024-01-12"],
    // A cell that can only be read one way needs no order; one that reads the same either way neither.
    ["15/01/2024", null, "2024-01-15"],
    ["1/31/2024", null, "2024-01-31"],
    ["05/05/2024", null, "2024-05-05"],
    // The day and the name of the month.
    ["15 Jan 2024", null, "2024-01-15"],
    ["12-Dec-2019", "month-first", "2019-12-12"],
    ["1 SEPT. 2023", null, "2023-09-01"],
    ["29 February 2024", null, "2024-02-29"],
  ] as const)("%j with %s reads as %s", (cell, order: DayMonthOrder, date) => {
    expect(readDate(cell, order)).toEqual({ ok: true, date });
  });

  it.each([
    ["Pending", "day-first"],
    ["15/01/2024", "month-first"],
    ["31/04/2024", "day-first"],
    ["2023-02-29", null],
    ["29 Feb 2023", null],
    ["2024-13-01", null],
    ["15 Foo 2024", null],
    ["15/01/24", "day-first"],
    ["2024-01-15 tomorrow", null],
    ["2024-01/15", null],
    ["20240115", null],
  ] as const)("refuses %j (order %s)", (cell, order: DayMonthOrder) => {
    expect(readDate(cell, order)).toEqual({ ok: false, reason: `Invalid date '${cell}'` });
  });

  it("asks for the order when neither the file nor the setting gives it", () => {
    expect(readDate("03/04/2024", null)).toEqual({
      ok: false,
      reason: "Ambiguous date '03/04/2024' (day or month first? Choose DD/MM/YYYY or MM/DD/YYYY as the Date Format in Settings)",
    });
  });
});

describe("the order of a file's dates", () => {
  it.each([
    ["a day above 12 in front", ["01/02/2024", "13/02/2024"], "MM/DD/YYYY", "day-first"],
    ["a day above 12 in second place", ["01/02/2024", "02/13/2024"], "DD/MM/YYYY", "month-first"],
    ["nothing decides: the setting", ["01/02/2024", "2024-05-30", ""], "DD/MM/YYYY", "day-first"],
    ["nothing decides: the other setting", ["01/02/2024"], "MM/DD/YYYY", "month-first"],
    ["nothing decides and the setting names no order", ["01/02/2024"], "YYYY-MM-DD", null],
    ["both orders appear: the setting", ["13/01/2024", "01/13/2024"], "MM/DD/YYYY", "month-first"],
    ["a cell above 12 in both places is no date and decides nothing", ["13/13/2024", "01/02/2024"], "MM/DD/YYYY", "month-first"],
  ] as const)("%s", (_name, cells, setting, expected) => {
    expect(dayMonthOrder(cells, setting)).toBe(expected);
  });
});
