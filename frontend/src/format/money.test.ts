import { describe, expect, it } from "vitest";
import { addFigures, round2, round2Figure } from "./money";

const MAX = Number.MAX_VALUE;

// The back end's cases (src/lib/money.h): x * 100 on doubles, halves away from zero.
describe("rounding money as the back end does", () => {
  it.each([
    [12.345, 12.35],
    [1.005, 1], // 1.005 * 100 is just below 100.5
    [5255.73 * 86.5, 454620.64], // just below the half as a double
    [-0.125, -0.13], // a negative half goes away from zero, not up
    [-12.345, -12.35],
    [0.125, 0.13],
  ])("round2(%s) is %s", (x, expected) => {
    expect(round2(x)).toBe(expected);
  });

  it.each([
    { name: "a figure too large to scale stands as it is", x: 1e307, expected: 1e307 },
    { name: "beyond the largest double: the largest double", x: Infinity, expected: MAX },
    { name: "beyond the most negative double: the most negative", x: -Infinity, expected: -MAX },
  ])("$name", ({ x, expected }) => {
    expect(round2Figure(x)).toBe(expected);
  });

  it("adds figures held finite, so huge ones of both signs do not meet as infinities", () => {
    expect(addFigures([-MAX, -MAX, 1])).toBe(-MAX);
    expect(addFigures([MAX, MAX, -MAX / 2])).toBe(MAX / 2);
    expect(addFigures([0.1, 0.2])).toBe(0.3);
  });
});
