import { describe, expect, it } from "vitest";
import { baseCurrencyOf } from "./baseCurrency";

describe("baseCurrencyOf", () => {
  it.each([
    ["no settings record yet", null, "INR"],
    ["a record naming no code", { base_currency: "" }, "INR"],
    ["a record's code", { base_currency: "USD" }, "USD"],
  ])("%s", (_, settings, expected) => {
    expect(baseCurrencyOf(settings)).toBe(expected);
  });
});
