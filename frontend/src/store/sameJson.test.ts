import { describe, expect, it } from "vitest";
import { sameJson } from "./sameJson";

describe("equality of values read from JSON", () => {
  it.each([
    ["equal records", { id: 1, tags: ["a", "b"], note: null }, { id: 1, tags: ["a", "b"], note: null }, true],
    ["keys in another order", { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ["a key more on the right", { a: 1 }, { a: 1, b: 2 }, false],
    ["a key more on the left", { a: 1, b: 2 }, { a: 1 }, false],
    ["another key of the same count", { a: 1 }, { b: 1 }, false],
    ["a key held undefined against a missing one", { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ["a changed nested value", { a: { b: [1, 2] } }, { a: { b: [1, 3] } }, false],
    ["a longer list", [1, 2], [1, 2, 3], false],
    ["a shorter list", [1, 2, 3], [1, 2], false],
    ["the same items in another order", [1, 2], [2, 1], false],
    ["a list against a record", [], {}, false],
    ["a record against a list", {}, [], false],
    ["null against a record", null, {}, false],
    ["a number against its text", 1, "1", false],
    ["equal texts", "x", "x", true],
  ])("%s: %s and %s are %s", (_, a, b, same) => {
    expect(sameJson(a, b)).toBe(same);
  });
});
