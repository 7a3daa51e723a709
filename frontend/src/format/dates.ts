import { STORAGE_KEYS, fireFormatChanged, readPreference, writeLocalStorage } from "./storage";

export type DateFormat = "DD/MM/YYYY" | "MM/DD/YYYY" | "YYYY-MM-DD";

export const DATE_FORMATS: readonly DateFormat[] = ["DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"];

export type DateInput = string | number | Date | null | undefined;

export function getDateFormat(): DateFormat {
  const stored = readPreference(STORAGE_KEYS.dateFormat);
  return DATE_FORMATS.find((format) => format === stored) ?? "YYYY-MM-DD";
}

export function setDateFormat(format: DateFormat): void {
  writeLocalStorage(STORAGE_KEYS.dateFormat, format);
  fireFormatChanged();
}

const pad2 = (value: string | number) => String(value).padStart(2, "0");

function arrange(year: string | number, month: string | number, day: string | number): string {
  const [mm, dd] = [pad2(month), pad2(day)];
  switch (getDateFormat()) {
    case "DD/MM/YYYY":
      return `${dd}/${mm}/${year}`;
    case "MM/DD/YYYY":
      return `${mm}/${dd}/${year}`;
    default:
      return `${year}-${mm}-${dd}`;
  }
}

const isEmpty = (input: DateInput) => input === null || input === undefined || input === "";

/**
 * A date in the user's date format. Stored dates ("2024-03-05", possibly followed by a time) are
 * rearranged as text, so no time zone can move them to another day.
 */
export function formatDate(input: DateInput): string {
  if (isEmpty(input)) return "";
  try {
    if (typeof input === "string") {
      const datePart = input.trim().split(" ")[0].split("T")[0];
      const parts = datePart.split("-");
      if (parts.length === 3 && parts[0].length === 4) return arrange(parts[0], parts[1], parts[2]);
    }
    const date = input instanceof Date ? input : new Date(input as string | number);
    if (Number.isNaN(date.getTime())) return String(input);
    return arrange(date.getFullYear(), date.getMonth() + 1, date.getDate());
  } catch {
    return String(input);
  }
}

/** The date in the user's format, then the 12-hour local time: "05/03/2024, 02:07 PM". */
export function formatDateTime(input: DateInput): string {
  if (isEmpty(input)) return "";
  try {
    const date = input instanceof Date ? input : new Date(input as string | number);
    if (Number.isNaN(date.getTime())) return formatDate(input);
    const hours = date.getHours();
    const clock = `${pad2(hours % 12 || 12)}:${pad2(date.getMinutes())} ${hours < 12 ? "AM" : "PM"}`;
    return `${formatDate(date)}, ${clock}`;
  } catch {
    return String(input);
  }
}

const DATE_ONLY = /^\s*\d{4}-\d{2}-\d{2}\s*$/;

/**
 * A stored date as it was stored: a date-only text ("2024-03-05") as the date alone, a text with a time
 * as the date and time. A date-only movement has no time of day, and none is made up for it.
 */
export function formatStoredDate(input: string): string {
  return DATE_ONLY.test(input) ? formatDate(input) : formatDateTime(input);
}

/** That day (default today) in local time as "YYYY-MM-DD". */
export function todayIso(date: Date = new Date()): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** Local midnight of a "YYYY-MM-DD..." text; the platform's parser would take a bare date as UTC. */
export function parseLocalDate(text: string): Date {
  const [year, month, day] = text.slice(0, 10).split("-").map(Number);
  if (year && month && day) return new Date(year, month - 1, day);
  return new Date(text);
}

// The years a date field accepts. A date control can turn a mistyped day into a far year (2025-02-30
// became 0030-12-02): such a date is refused rather than saved.
export const FIRST_DATE_YEAR = 1900;
export const LAST_DATE_YEAR = 2199;

/**
 * Why a date field's "YYYY-MM-DD" text cannot be saved, or null. An empty field passes: whether a date
 * is required is the form's own rule. `label` names the field in the message.
 */
export function dateProblem(iso: string, label = "Date"): string | null {
  if (iso === "") return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  const date = match ? new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]))) : null;
  if (!match || !date || date.getUTCDate() !== Number(match[3]) || date.getUTCMonth() !== Number(match[2]) - 1) {
    return `${label} is not a valid date`;
  }
  const year = Number(match[1]);
  if (year < FIRST_DATE_YEAR || year > LAST_DATE_YEAR) return `${label} must be between ${FIRST_DATE_YEAR} and ${LAST_DATE_YEAR}`;
  return null;
}

/** The first problem among a form's dates, each given with its label; empty ones pass. */
export function datesProblem(dates: ReadonlyArray<readonly [label: string, iso: string]>): string | null {
  for (const [label, iso] of dates) {
    const problem = dateProblem(iso, label);
    if (problem) return problem;
  }
  return null;
}

type DatePart = "day" | "month" | "year";

const FORMAT_ORDER: Record<DateFormat, readonly DatePart[]> = {
  "DD/MM/YYYY": ["day", "month", "year"],
  "MM/DD/YYYY": ["month", "day", "year"],
  "YYYY-MM-DD": ["year", "month", "day"],
};

/** The order in which the web view's date control takes a date: that of its language, not of the program. */
export function dateControlOrder(locale?: string): readonly DatePart[] {
  try {
    const parts = new Intl.DateTimeFormat(locale ?? (typeof navigator === "undefined" ? undefined : navigator.language), {
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
    }).formatToParts(new Date(2000, 11, 31));
    const order = parts.map((part) => part.type).filter((type): type is DatePart => type === "day" || type === "month" || type === "year");
    return order.length === 3 ? order : FORMAT_ORDER["MM/DD/YYYY"];
  } catch {
    return FORMAT_ORDER["MM/DD/YYYY"];
  }
}

/**
 * What a date field says beside it when its control cannot follow the chosen date format: the order the
 * control expects ("Enter as month / day / year"). Null when the two orders agree.
 */
export function dateFieldHint(locale?: string): string | null {
  const order = dateControlOrder(locale);
  const chosen = FORMAT_ORDER[getDateFormat()];
  if (order.every((part, index) => part === chosen[index])) return null;
  return `Enter as ${order.join(" / ")}`;
}
