import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { Category } from "../../store/types";
import { flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { CategoriesPage } from "./CategoriesPage";

const category = (id: number, name: string, kind: Category["kind"], parent_id: number | null = null): Category => ({
  id, name, kind, parent_id, icon: "tag", color: "#3b82f6",
});

// In the store's order: expense before income, by name within a kind.
const CATEGORIES: Category[] = [
  category(1, "Food", "expense"),
  category(2, "Groceries", "expense", 1),
  category(3, "Snacks", "expense", 2),
  category(4, "Transport", "expense"),
  category(5, "Salary", "income"),
];

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge({
    get_categories: () => CATEGORIES,
    delete_category: () => {
      throw "Cannot delete category because it is used in 3 transaction(s). Please reassign those transactions first.";
    },
  });
  resetStore();
  useAppStore.setState({ categories: CATEGORIES });
});

afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

const card = (name: string) => screen.getAllByTestId("category-card").find((el) => el.textContent?.includes(name))!;
const parentOptions = () =>
  Array.from((screen.getByTestId("category-form-parent") as HTMLSelectElement).options).map((option) => option.text);

describe("categories page", () => {
  it("refuses a blank name in the form without calling the back end", async () => {
    render(<CategoriesPage />);
    fireEvent.click(screen.getByTestId("category-add"));
    fireEvent.change(screen.getByTestId("category-form-name"), { target: { value: "   " } });
    fireEvent.click(screen.getByTestId("category-form-submit"));
    await flush();

    expect(screen.getByTestId("category-form-error")).toHaveTextContent("Category name cannot be empty");
    expect(bridge.commands()).not.toContain("create_category");
  });

  it("asks before deleting and shows the back end's refusal in an alert", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<CategoriesPage />);
    fireEvent.click(within(card("Transport")).getByTestId("category-delete"));
    // The refusal arrives after the back end's answer: wait for it, however long the machine takes.
    await waitFor(() => expect(alert).toHaveBeenCalled());

    expect(confirm).toHaveBeenCalledWith('Are you sure you want to delete category "Transport"?');
    expect(alert).toHaveBeenCalledWith(
      "Cannot delete category because it is used in 3 transaction(s). Please reassign those transactions first.",
    );
    expect(screen.getAllByTestId("category-card")).toHaveLength(2);
  });

  it("offers only top-level parents of the form's kind, never the category itself", () => {
    render(<CategoriesPage />);
    // Only one level of subcategories is drawn: "Snacks" hangs under a subcategory.
    expect(within(card("Food")).getAllByTestId("subcategory-chip").map((chip) => chip.textContent)).toEqual(["Groceries"]);
    fireEvent.click(within(card("Food")).getByTestId("category-edit"));
    expect(parentOptions()).toEqual(["None (Top-Level Category)", "Transport"]);

    fireEvent.click(screen.getByTestId("category-form-kind-income"));
    expect(parentOptions()).toEqual(["None (Top-Level Category)", "Salary"]);
    expect(screen.getByTestId("category-tab-income")).toHaveAttribute("aria-selected", "true");
  });

  it("drops a chosen parent that the other type no longer offers", async () => {
    render(<CategoriesPage />);
    fireEvent.click(screen.getByTestId("category-add"));
    fireEvent.change(screen.getByTestId("category-form-name"), { target: { value: " Bonus " } });
    fireEvent.change(screen.getByTestId("category-form-parent"), { target: { value: "4" } });
    fireEvent.click(screen.getByTestId("category-form-kind-income"));
    fireEvent.click(screen.getByTestId("category-form-submit"));
    // The form closes once the save and the reload of the list have answered and React has rendered;
    // wait for that, not for a number of ticks.
    await waitFor(() => expect(screen.queryByTestId("category-form")).toBeNull());

    expect(bridge.calls.find((call) => call.cmd === "create_category")?.args).toEqual({
      payload: { name: "Bonus", kind: "income", parent_id: null, icon: "tag", color: "#10b981" },
    });
  });

  it("shows the empty state worded for the kind", () => {
    useAppStore.setState({ categories: CATEGORIES.filter((c) => c.kind === "expense") });
    render(<CategoriesPage />);
    fireEvent.click(screen.getByTestId("category-tab-income"));

    expect(screen.getByTestId("category-tab-income")).toHaveTextContent("Income (0)");
    expect(screen.getByTestId("category-tab-expense")).toHaveTextContent("Expense (4)");
    expect(screen.getByTestId("categories-empty")).toHaveTextContent("No income categories");
    expect(screen.getByTestId("category-add-first")).toHaveTextContent("Add Income Category");
  });

  it("edits a subcategory through update_category with its stored icon, parent and kind, and a new add is a create", async () => {
    bridge = installFakeBridge({ get_categories: () => CATEGORIES, update_category: CATEGORIES[1], create_category: CATEGORIES[0] });
    useAppStore.setState({ categories: [...CATEGORIES.slice(0, 4), { ...category(6, "Fuel", "expense", 4), icon: "car", color: null }, CATEGORIES[4]] });
    render(<CategoriesPage />);
    const fuel = within(card("Transport")).getAllByTestId("subcategory-chip")[0];
    fireEvent.click(within(fuel).getByTestId("subcategory-edit"));
    expect(screen.getByRole("heading", { name: "Edit Category" })).toBeInTheDocument();
    expect(screen.getByTestId("category-form-name")).toHaveValue("Fuel");
    expect(screen.getByTestId("category-form-parent")).toHaveValue("4");
    // Without a colour of its own, the first swatch is chosen.
    expect(screen.getByTestId("category-form-color-10b981")).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("category-form-submit")).toHaveTextContent("Update Category");
    fireEvent.change(screen.getByTestId("category-form-name"), { target: { value: "Petrol " } });
    fireEvent.click(screen.getByTestId("category-form-submit"));
    await waitFor(() => expect(screen.queryByTestId("category-form")).toBeNull());
    expect(bridge.calls.filter((call) => call.cmd === "update_category").map((call) => call.args)).toEqual([
      { id: 6, payload: { name: "Petrol", kind: "expense", parent_id: 4, icon: "car", color: "#10b981" } },
    ]);
    expect(bridge.commands()).toContain("get_categories");

    fireEvent.click(screen.getByTestId("category-add"));
    expect(screen.getByRole("heading", { name: "Create Category" })).toBeInTheDocument();
    expect(screen.getByTestId("category-form-name")).toHaveValue("");
    expect(screen.getByTestId("category-form-parent")).toHaveValue("");
    fireEvent.change(screen.getByTestId("category-form-name"), { target: { value: "Rent" } });
    fireEvent.click(screen.getByTestId("category-form-submit"));
    await waitFor(() => expect(screen.queryByTestId("category-form")).toBeNull());
    expect(bridge.calls.filter((call) => call.cmd === "create_category").map((call) => call.args)).toEqual([
      { payload: { name: "Rent", kind: "expense", parent_id: null, icon: "tag", color: "#10b981" } },
    ]);
    expect(bridge.calls.filter((call) => call.cmd === "update_category")).toHaveLength(1);
  });

  it("keeps the form open with the back end's refusal", async () => {
    bridge = installFakeBridge({
      create_category: () => {
        throw "Category already exists";
      },
    });
    render(<CategoriesPage />);
    fireEvent.click(screen.getByTestId("category-add"));
    fireEvent.change(screen.getByTestId("category-form-name"), { target: { value: "Food" } });
    fireEvent.click(screen.getByTestId("category-form-submit"));
    await waitFor(() => expect(screen.getByTestId("category-form-error")).toHaveTextContent("Category already exists"));
    expect(screen.getByTestId("category-form-name")).toHaveValue("Food");
  });

  it("deletes a subcategory once confirmed and nothing when declined", async () => {
    bridge = installFakeBridge({ get_categories: () => CATEGORIES, delete_category: null });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<CategoriesPage />);
    fireEvent.click(within(card("Food")).getByTestId("subcategory-delete"));
    await flush();
    expect(bridge.commands()).not.toContain("delete_category");
    confirm.mockReturnValue(true);
    fireEvent.click(within(card("Food")).getByTestId("subcategory-delete"));
    await waitFor(() => expect(bridge.commands()).toContain("get_categories"));
    expect(confirm).toHaveBeenLastCalledWith('Are you sure you want to delete category "Groceries"?');
    expect(bridge.calls.filter((call) => call.cmd === "delete_category").map((call) => call.args)).toEqual([{ id: 2 }]);
  });

  it("draws each card with its badge, kind and subcategory count, and the other kind on its tab", () => {
    useAppStore.setState({ categories: [...CATEGORIES, { ...category(7, "gifts", "income"), color: null }] });
    render(<CategoriesPage />);
    expect(screen.getAllByTestId("category-name").map((el) => el.textContent)).toEqual(["Food", "Transport"]);
    const food = card("Food");
    expect(within(food).getByTestId("category-badge").textContent).toBe("FO");
    expect(within(food).getByTestId("category-badge")).toHaveStyle({ color: "#3b82f6" });
    expect(within(food).getByText("expense category")).toBeInTheDocument();
    expect(within(food).getByText("Subcategories (1)")).toBeInTheDocument();
    expect(within(card("Transport")).queryByText(/Subcategories/)).toBeNull();

    fireEvent.click(screen.getByTestId("category-tab-income"));
    expect(screen.getAllByTestId("category-name").map((el) => el.textContent)).toEqual(["Salary", "gifts"]);
    expect(within(card("gifts")).getByTestId("category-badge").textContent).toBe("GI");
    expect(within(card("gifts")).getByTestId("category-badge")).toHaveStyle({ color: "#ffffff" });
  });
});
