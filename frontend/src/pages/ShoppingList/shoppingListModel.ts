// The shopping list page's rules: suggestion chips, filtering, groups and the texts built from items.
import type { CreateShoppingItemPayload, ShoppingListItem } from "../../store/types";

export const QUICK_SUGGESTIONS: readonly string[] = [
  "🥛 Milk & Dairy",
  "🍎 Fresh Fruits & Veggies",
  "🍞 Bread & Bakery",
  "☕ Coffee & Tea",
  "💊 Medicines & Health",
  "💻 Tech Accessories",
  "🏠 Home & Cleaning",
  "👕 Clothes & Laundry",
];

export type ShoppingTab = "all" | "unbought" | "bought";

/** A chip's text without its leading emoji: "☕ Coffee & Tea" gives "Coffee & Tea". */
export function suggestionName(chip: string): string {
  return chip.replace(/^[^A-Za-z0-9_\s]+/u, "").trim();
}

/** What the add and edit fields send: the name trimmed, a blank note as none. */
export function itemPayload(name: string, note: string): CreateShoppingItemPayload {
  const trimmedNote = note.trim();
  return { name: name.trim(), note: trimmedNote === "" ? null : trimmedNote };
}

/** A search of only blanks filters nothing; otherwise name or note must contain it, ignoring case. */
export function matchesSearch(item: ShoppingListItem, search: string): boolean {
  if (search.trim() === "") return true;
  const needle = search.toLowerCase();
  return item.name.toLowerCase().includes(needle) || (item.note ?? "").toLowerCase().includes(needle);
}

export interface ShoppingGroups {
  toBuy: ShoppingListItem[];
  purchased: ShoppingListItem[];
}

export function splitItems(items: readonly ShoppingListItem[]): ShoppingGroups {
  return { toBuy: items.filter((item) => item.is_checked === 0), purchased: items.filter((item) => item.is_checked !== 0) };
}

export const showsToBuy = (tab: ShoppingTab) => tab !== "bought";
export const showsPurchased = (tab: ShoppingTab) => tab !== "unbought";

/** The note the transaction form starts with when an item becomes an expense. */
export function conversionNote(item: ShoppingListItem): string {
  return item.note ? `${item.name} - ${item.note}` : item.name;
}

/** The date part of the creation time, or "Done" when there is none. */
export function purchasedLabel(item: ShoppingListItem): string {
  return item.created_at ? item.created_at.split(" ")[0] : "Done";
}
