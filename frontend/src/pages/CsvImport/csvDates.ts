// Date cells of bank exports into the "YYYY-MM-DD" that every query of the system reads. Banks write
// "2024-01-15", "15/01/2024", "3/15/2016", "15.01.2024", "15 Jan 2024" or "12-Dec-2019", sometimes
// with a time after the date. Whether a file writes the day or the month first is read from the file
// itself; only when the file cannot tell does the user's date-format setting decide.
import type { DateFormat } from "../../format";

/** Which number comes first in a "d/m/y"-like date; null when nothing decides it. */
export type DayMonthOrder = "day-first" | "month-first" | null;

export type DateReading = { ok: true; date: string } | { ok: false; reason: string };

// After the date: a time of day ("10:30", "10:30:00", "10.30 AM", "T10:30:00Z"), which is dropped.
const TIME = String.raw`(?:(?:\s+|T)\d{1,2}[:.]\d{2}(?:[:.]\d{2}(?:\.\d+)?)?(?:\s*[AaPp]\.?[Mm]\.?)?(?:\s*(?:Z|UTC|GMT|[+-]\d{2}:?\d{2}))?)?`;
const YEAR_FIRST = new RegExp(String.raw`^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})${TIME}$`);
const YEAR_LAST = new RegExp(String.raw`^(\d{1,2})([-/.])(\d{1,2})\2(\d{4})${TIME}$`);
const MONTH_NAMED = new RegExp(String.raw`^(\d{1,2})[\s./-]+([A-Za-z]{3,9})\.?[\s./-]+(\d{4})${TIME}$`);

const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];
const MONTH_NAMES = [
  "january", "february", "march", "april", "may", "june", "july", "august", "september", "october", "november", "december",
];

/** 1-12 for an English month name or its abbreviation ("Jan", "Sept", "January"), else 0. */
function monthNumber(name: string): number {
  const text = name.toLowerCase();
  const index = text === "sept" ? 8 : text.length === 3 ? MONTHS.indexOf(text) : MONTH_NAMES.indexOf(text);
  return index + 1;
}

const pad2 = (value: number) => String(value).padStart(2, "0");

/** "YYYY-MM-DD" for a real calendar day, else null. */
function isoDay(year: number, month: number, day: number): string | null {
  if (month < 1 || month > 12 || day < 1) return null;
  const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
  if (day > daysInMonth) return null;
  return `${String(year).padStart(4, "0")}-${pad2(month)}-${pad2(day)}`;
}

export function invalidDateReason(cell: string): string {
  return `Invalid date '${cell}'`;
}

export function ambiguousDateReason(cell: string): string {
  return `Ambiguous date '${cell}' (day or month first? Choose DD/MM/YYYY or MM/DD/YYYY as the Date Format in Settings)`;
}

/**
 * The order a file's "d/m/y"-like dates are written in: a first number above 12 can only be a day,
 * a second one above 12 only a day too. A file that shows one and not the other decides by itself;
 * otherwise the user's setting does ("YYYY-MM-DD" names neither order, so it leaves it undecided).
 */
export function dayMonthOrder(cells: readonly string[], setting: DateFormat): DayMonthOrder {
  let dayFirst = false;
  let monthFirst = false;
  for (const cell of cells) {
    const match = YEAR_LAST.exec(cell.trim());
    if (!match) continue;
    const [first, second] = [Number(match[1]), Number(match[3])];
    if (first > 12 && second <= 12) dayFirst = true;
    if (second > 12 && first <= 12) monthFirst = true;
  }
  if (dayFirst !== monthFirst) return dayFirst ? "day-first" : "month-first";
  if (setting === "DD/MM/YYYY") return "day-first";
  if (setting === "MM/DD/YYYY") return "month-first";
  return null;
}

/** A date cell as "YYYY-MM-DD", or why it cannot be one. The cell is expected not to be empty. */
export function readDate(cell: string, order: DayMonthOrder): DateReading {
  const text = cell.trim();
  const fail = { ok: false as const, reason: invalidDateReason(cell) };
  const done = (date: string | null): DateReading => (date ? { ok: true, date } : fail);

  let match = YEAR_FIRST.exec(text);
  if (match) return done(isoDay(Number(match[1]), Number(match[3]), Number(match[4])));

  match = MONTH_NAMED.exec(text);
  if (match) {
    const month = monthNumber(match[2]);
    return done(month === 0 ? null : isoDay(Number(match[3]), month, Number(match[1])));
  }

  match = YEAR_LAST.exec(text);
  if (!match) return fail;
  const [first, second, year] = [Number(match[1]), Number(match[3]), Number(match[4])];
  // A date that reads the same either way needs no order ("05/05/2024").
  if (order === null && first !== second && first <= 12 && second <= 12) {
    return { ok: false, reason: ambiguousDateReason(cell) };
  }
  const dayFirst = order === "day-first" || (order === null && first > 12);
  return done(dayFirst ? isoDay(year, second, first) : isoDay(year, first, second));
}
