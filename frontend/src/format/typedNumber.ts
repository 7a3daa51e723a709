// Numbers as a person types them into a field: plain ("300000", "-12.5", ".5") or grouped the way the
// program writes amounts, Western ("300,000", "1,234,567.89") or Indian ("3,00,000", "12,34,56,789.00").
// Text that is none of these is unreadable (null), never some other number picked out of it.

const WESTERN = /^\d{1,3}(?:,\d{3})+$/;
const INDIAN = /^\d{1,2}(?:,\d{2})*,\d{3}$/;
const SHAPE = /^([-+\u2212]?)(\d[\d,]*)?(?:\.(\d*))?$/;

/**
 * The typed number, or null when the text is empty or cannot be read as one number. Digits beyond what
 * a double holds read as Infinity: the caller applies its own limits.
 */
export function readTypedNumber(text: string): number | null {
  const match = SHAPE.exec(text.trim());
  if (!match) return null;
  const [, sign, whole = "", fraction] = match;
  if (whole === "" && !fraction) return null;
  if (whole.includes(",") && !WESTERN.test(whole) && !INDIAN.test(whole)) return null;
  return Number(`${sign === "" || sign === "+" ? "" : "-"}${whole.replace(/,/g, "") || "0"}.${fraction ?? ""}`);
}

/** The message for a field whose text `readTypedNumber` cannot read. */
export function unreadableNumberMessage(text: string): string {
  return `"${text.trim()}" is not a number. Type digits, grouped like 3,00,000 or 300,000 if you wish.`;
}
