import { describe, expect, it } from "vitest";
import type { ShoppingListItem } from "../../store/types";
import { QUICK_SUGGESTIONS, conversionNote, itemPayload, matchesSearch, purchasedLabel, suggestionName } from "./shoppingListModel";

const item = (patch: Partial<ShoppingListItem>): ShoppingListItem => ({
  id: 1, name: "Milk 2L", is_checked: 0, note: null, created_at: "2026-12-15 08:00:00", ...patch,
});

describe("shopping list rules", () => {
  it("cleans each chip to the name it fills in", () => {
    expect(QUICK_SUGGESTIONS.map(suggestionName)).toEqual([
      "Milk & Dairy", "Fresh Fruits & Veggies", "Bread & Bakery", "Coffee & Tea",
      "Medicines & Health", "Tech Accessories", "Home & Cleaning", "Clothes & Laundry",
    ]);
    // Only the leading symbols go; digits, "_" and later symbols stay.
    expect(suggestionName("🛠️🔧  2x Spanner ✓")).toBe("2x Spanner ✓");
    expect(suggestionName("_tmp")).toBe("_tmp");
    expect(suggestionName("🎉")).toBe("");
  });

  it.each([
    ["", true],
    ["   ", true],
    ["milk", true],
    ["TESCO", true],
    [" milk", false],
    ["bread", false],
  ])("search %j matches an item by name or note: %s", (search, matched) => {
    expect(matchesSearch(item({ note: "from Tesco" }), search)).toBe(matched);
  });

  it("builds payloads, conversion notes and purchase labels", () => {
    expect(itemPayload("  Eggs ", "   ")).toEqual({ name: "Eggs", note: null });
    expect(itemPayload("Eggs", " a dozen ")).toEqual({ name: "Eggs", note: "a dozen" });
    expect(conversionNote(item({ note: "full fat" }))).toBe("Milk 2L - full fat");
    expect(conversionNote(item({ note: "" }))).toBe("Milk 2L");
    expect(purchasedLabel(item({}))).toBe("2026-12-15");
    expect(purchasedLabel(item({ created_at: "" }))).toBe("Done");
  });
});
