import { describe, expect, it } from "vitest";
import { visibleRange } from "./useWindowedRows";

describe("rows in sight", () => {
  // scrollTop, viewport height, row height, count, overscan → [start, end)
  it.each<[string, [number, number, number, number, number], [number, number]]>([
    ["the top of a long list", [0, 400, 50, 100_000, 5], [0, 14]],
    ["halfway down", [50_000, 400, 50, 100_000, 5], [995, 1014]],
    ["between two rows", [1_025, 400, 50, 100_000, 0], [20, 29]],
    ["the bottom", [4_999_600, 400, 50, 100_000, 5], [99_986, 100_000]],
    ["a short list", [0, 400, 50, 3, 5], [0, 3]],
    ["an empty list", [0, 400, 50, 0, 5], [0, 0]],
    ["a position left over from a longer list", [10_000, 400, 50, 20, 2], [9, 20]],
    ["a negative bounce position", [-30, 400, 50, 100, 0], [0, 9]],
    ["an unmeasured viewport", [0, 0, 50, 100, 2], [0, 3]],
  ])("%s", (_case, [scrollTop, height, rowHeight, count, overscan], [start, end]) => {
    expect(visibleRange(scrollTop, height, rowHeight, count, overscan)).toEqual({ start, end });
  });
});
