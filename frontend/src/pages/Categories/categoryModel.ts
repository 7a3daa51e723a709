// What the categories page derives from the store's list, which is already sorted by kind and name.
import type { Category, CategoryKind, Id } from "../../store/types";

export const CATEGORY_COLORS: readonly string[] = [
  "#10b981", "#06b6d4", "#3b82f6", "#8b5cf6", "#ec4899", "#f97316",
  "#eab308", "#ef4444", "#14b8a6", "#6366f1", "#84cc16", "#64748b",
];
export const DEFAULT_CATEGORY_COLOR = CATEGORY_COLORS[0];
export const DEFAULT_CATEGORY_ICON = "tag";

/** The page's own check, worded as the back end words the same refusal. */
export const EMPTY_NAME_MESSAGE = "Category name cannot be empty";

export interface CategoryGroup {
  category: Category;
  subcategories: Category[];
}

export const ofKind = (categories: readonly Category[], kind: CategoryKind) =>
  categories.filter((category) => category.kind === kind);

/**
 * The top-level categories of a kind with their direct subcategories. Deeper levels, and
 * subcategories whose parent is of the other kind or gone, belong to no group and are not shown.
 */
export function groupCategories(categories: readonly Category[], kind: CategoryKind): CategoryGroup[] {
  const sameKind = ofKind(categories, kind);
  return sameKind
    .filter((category) => category.parent_id === null)
    .map((category) => ({ category, subcategories: sameKind.filter((sub) => sub.parent_id === category.id) }));
}

/** The parents the form offers: top-level categories of the kind, never the category itself. */
export function parentChoices(categories: readonly Category[], kind: CategoryKind, editingId: Id | null): Category[] {
  return ofKind(categories, kind).filter((category) => category.parent_id === null && category.id !== editingId);
}

/** The badge's letters and colours; a category without a colour is drawn grey with white letters. */
export function badgeLook(category: Category): { letters: string; style: { color: string; backgroundColor: string; borderColor: string } } {
  const letters = Array.from(category.name).slice(0, 2).join("").toUpperCase();
  const color = category.color;
  const style = color
    ? { color, backgroundColor: `${color}25`, borderColor: `${color}50` }
    : { color: "#ffffff", backgroundColor: "#27272a", borderColor: "#3f3f46" };
  return { letters, style };
}

export const kindLabel = (kind: CategoryKind) => (kind === "income" ? "Income" : "Expense");
