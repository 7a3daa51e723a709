// The settings dialogs' own checks, made before anything reaches the back end. The back end checks
// again with its own texts.

/** A code is three or four letters A-Z (the dialog upper-cases what is typed), as the back end checks. */
export function baseCurrencyProblem(code: string): string | null {
  return /^[A-Z]{3,4}$/.test(code) ? null : "Currency must be 3-4 letters (e.g. INR, USD, EUR)";
}

export function exchangeRateProblem(from: string, to: string, rate: number): string | null {
  if (from === "" || to === "") return "Both currency codes are required";
  if (from === to) return "Currencies must be different";
  if (!(rate > 0)) return "Rate must be greater than zero";
  return null;
}

export function newPinProblem(newPin: string, confirmation: string): string | null {
  if (!/^[0-9]{6}$/.test(newPin)) return "New PIN must be exactly 6 digits";
  if (newPin !== confirmation) return "New PIN and confirmation do not match";
  return null;
}

/** The stored auto-lock minutes as a whole number; 5 when nothing is stored, NaN for a hand-edited text. */
export function storedAutoLockMinutes(text: string | null): number {
  return text === null ? 5 : Number.parseInt(text, 10);
}
