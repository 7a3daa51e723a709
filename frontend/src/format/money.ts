// The back end's rounding rule for money (src/lib/money.h), for figures the pages work out themselves:
// a figure shown beside the back end's totals has to be rounded as they were, or their sums disagree.

/** x * 100 rounded half away from zero, then divided by 100, on doubles (-0.125 -> -0.13; 1.005 -> 1). */
export function round2(x: number): number {
  const cents = x * 100;
  // Math.round takes halves up (-12.5 -> -12); the back end takes them away from zero.
  return (cents < 0 ? -Math.round(-cents) : Math.round(cents)) / 100;
}

/** Beyond the largest double a figure is held at the largest double of its sign. */
export function heldFinite(x: number): number {
  if (x === Infinity) return Number.MAX_VALUE;
  if (x === -Infinity) return -Number.MAX_VALUE;
  return x;
}

/** A worked-out figure in cents; past what round2 can scale a double holds no fraction and stands as it is. */
export function round2Figure(x: number): number {
  const rounded = round2(x);
  return Number.isFinite(rounded) ? rounded : heldFinite(x);
}

/** A total of figures, held finite as it grows so that huge figures of both signs never meet as infinities. */
export function addFigures(figures: Iterable<number>): number {
  let total = 0;
  for (const figure of figures) total = heldFinite(total + figure);
  return round2Figure(total);
}
