// Amount cells of bank exports. A cell must look like an amount: digits, grouped or not, with an
// optional sign or parentheses and an optional currency symbol or code ("₹1,250.50", "(45.00)",
// "-20", "EUR 1.234,56", "20,00 €"). Anything else is no amount at all rather than whatever digits
// could be picked out of it. Exports from much of Europe write a decimal comma; the cell shows it when
// it can ("20,00", "1.234,56"), and for a cell that cannot tell ("1,234") the rest of the file decides.

/** The decimal separator of a file's amounts. */
export type DecimalSeparator = "." | ",";

// Thousands may be grouped with blanks (also the no-break kinds) or apostrophes as well.
const GROUP_MARKS = " '\u00A0\u202F";
const CURRENCY = String.raw`(?:\p{Sc}|[A-Z]{3})`;
const SIGN = String.raw`[+\-\u2212]`;
// sign? currency? sign? number currency?, where only one sign and one currency may appear.
const AMOUNT = new RegExp(
  String.raw`^(?<sign1>${SIGN})?\s*(?<cur1>${CURRENCY})?\s*(?<sign2>${SIGN})?\s*(?<number>\d[\d.,${GROUP_MARKS}]*)\s*(?<cur2>${CURRENCY})?$`,
  "u",
);

interface AmountParts {
  negative: boolean;
  number: string;
}

/** The sign and the digits-and-separators of a cell, or null when the cell is not shaped like an amount. */
function splitAmount(cell: string): AmountParts | null {
  let text = cell.trim();
  // Bookkeeping parentheses around the whole amount: "(45.00)", "($45.00)".
  const parenthesised = text.startsWith("(") && text.endsWith(")");
  if (parenthesised) text = text.slice(1, -1).trim();
  const match = AMOUNT.exec(text);
  if (!match?.groups) return null;
  const { sign1, sign2, cur1, cur2, number } = match.groups;
  if ((sign1 && sign2) || (cur1 && cur2)) return null;
  const sign = sign1 ?? sign2;
  if (parenthesised && sign) return null;
  return { negative: sign !== undefined && sign !== "+", number: number.trimEnd() };
}

/**
 * The decimal separator a number shows by itself, or null when it could be either: both marks present
 * (the last one is the decimal), one mark followed by other than three digits, or one mark repeated
 * (then it groups thousands).
 */
function ownSeparator(number: string): DecimalSeparator | null {
  const lastDot = number.lastIndexOf(".");
  const lastComma = number.lastIndexOf(",");
  if (lastDot >= 0 && lastComma >= 0) return lastDot > lastComma ? "." : ",";
  const mark = lastDot >= 0 ? "." : lastComma >= 0 ? "," : null;
  if (mark === null) return null;
  if (number.indexOf(mark) !== number.lastIndexOf(mark)) return mark === "." ? "," : ".";
  const digitsAfter = number.length - number.lastIndexOf(mark) - 1;
  if (digitsAfter !== 3 || number.startsWith("0")) return mark;
  return null;
}

/**
 * The decimal separator of a file's amount cells: a comma when some cell shows a decimal comma and
 * none a decimal point, else a point.
 */
export function decimalSeparatorOf(cells: readonly string[]): DecimalSeparator {
  let comma = false;
  let point = false;
  for (const cell of cells) {
    const parts = splitAmount(cell);
    const own = parts && ownSeparator(parts.number);
    if (own === ",") comma = true;
    if (own === ".") point = true;
  }
  return comma && !point ? "," : ".";
}

// An integer part in groups of three ("1,234,567"), or in the two-digit groups of lakhs and crores
// before the last three ("12,34,567"), with one grouping mark throughout.
function ungroup(integer: string, marks: string): string | null {
  if (/^\d+$/.test(integer)) return integer;
  const mark = [...marks].find((m) => integer.includes(m));
  if (mark === undefined) return null;
  const groups = integer.split(mark);
  const [head, ...rest] = groups;
  const last = rest[rest.length - 1];
  const middle = rest.slice(0, -1);
  const wellFormed =
    /^[1-9]\d{0,2}$/.test(head) &&
    /^\d{3}$/.test(last) &&
    (middle.every((g) => /^\d{3}$/.test(g)) || middle.every((g) => /^\d{2}$/.test(g)));
  return wellFormed ? groups.join("") : null;
}

/**
 * The amount in a cell, NaN when the cell does not hold one (or one too large to send). Parentheses
 * give the amount itself, a minus sign a negative amount; `fileSeparator` decides a cell such as
 * "1,234" or "1.234" that could be read either way.
 */
export function readAmount(cell: string, fileSeparator: DecimalSeparator = "."): number {
  const parts = splitAmount(cell);
  if (!parts) return Number.NaN;
  const decimal = ownSeparator(parts.number) ?? (/[.,]/.test(parts.number) ? fileSeparator : ".");
  const grouping = (decimal === "." ? "," : ".") + GROUP_MARKS;
  const at = parts.number.lastIndexOf(decimal);
  const integerText = at >= 0 ? parts.number.slice(0, at) : parts.number;
  const fraction = at >= 0 ? parts.number.slice(at + 1) : "";
  if (at >= 0 && !/^\d+$/.test(fraction)) return Number.NaN;
  const integer = ungroup(integerText, grouping);
  if (integer === null) return Number.NaN;
  const value = Number(fraction ? `${integer}.${fraction}` : integer);
  if (!Number.isFinite(value)) return Number.NaN;
  return parts.negative ? -value : value;
}
