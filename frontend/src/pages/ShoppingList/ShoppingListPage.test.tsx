import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { ShoppingListItem } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeTransaction } from "../../test/records";
import { resetStore } from "../../test/testStore";
import { ShoppingListPage } from "./ShoppingListPage";


const item = (id: number, name: string, is_checked: 0 | 1, note: string | null = null): ShoppingListItem => ({
  id, name, is_checked, note, created_at: "2026-12-14 10:00:00",
});

// A small back end keeping the list in its order: to buy first, newest first.
let rows: ShoppingListItem[];
let bridge: FakeBridge;
const listed = () => [...rows].sort((a, b) => a.is_checked - b.is_checked || b.id - a.id);

beforeEach(() => {
  rows = [item(1, "Batteries", 1), item(2, "Coffee beans", 0, "1kg, dark roast"), item(3, "Bread", 0)];
  bridge = installFakeBridge({
    get_shopping_items: () => listed(),
    create_shopping_item: ({ payload }: Record<string, unknown>) => {
      const made = { ...item(rows.length + 1, "", 0), ...(payload as object) } as ShoppingListItem;
      rows.push(made);
      return made;
    },
    update_shopping_item: () => {
      throw "Failed to update shopping item: database is locked";
    },
    // A new record each time, as the back end's answer is: the store keeps records that compare equal.
    toggle_shopping_item: ({ id }: Record<string, unknown>) => {
      rows = rows.map((r) => (r.id === id ? { ...r, is_checked: r.is_checked ? 0 : 1 } : r));
      return rows.find((r) => r.id === id);
    },
    get_accounts: [makeAccount(1, { name: "Wallet" })],
    create_transaction: makeTransaction(50),
  });
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, accounts: [makeAccount(1, { name: "Wallet" })], paymentMethods: [] });
});

afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

async function renderPage() {
  render(<ShoppingListPage />);
  await act(flush);
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const rowOf = (name: string) => screen.getAllByTestId("shopping-row").find((row) => row.textContent?.includes(name))!;
const namesIn = (group: string) =>
  within(screen.getByTestId(group)).queryAllByTestId("shopping-name").map((el) => el.textContent);
const callsOf = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

describe("shopping list page", () => {
  it("fills a chip's name without adding, then adds the item trimmed and empties the fields", async () => {
    await renderPage();
    fireEvent.click(screen.getAllByTestId("shopping-chip").find((chip) => chip.textContent === "💊 Medicines & Health")!);
    expect(screen.getByTestId("shopping-add-name")).toHaveValue("Medicines & Health");
    expect(screen.getByTestId("shopping-add-name")).toHaveFocus();
    expect(callsOf("create_shopping_item")).toEqual([]);

    type("shopping-add-note", "   ");
    await act(async () => {
      fireEvent.submit(screen.getByTestId("shopping-add-form"));
      await flush();
    });
    expect(callsOf("create_shopping_item")).toEqual([{ payload: { name: "Medicines & Health", note: null } }]);
    expect(screen.getByTestId("shopping-add-name")).toHaveValue("");
    expect(namesIn("shopping-group-unbought")).toEqual(["Medicines & Health", "Bread", "Coffee beans"]);
  });

  it("turns an item into an expense through the transaction form and ticks it off only after the save", async () => {
    await renderPage();
    fireEvent.click(within(rowOf("Coffee beans")).getByTestId("shopping-convert"));
    expect(screen.getByTestId("txn-note")).toHaveValue("Coffee beans - 1kg, dark roast");
    fireEvent.click(screen.getByTestId("txn-form-close"));
    await act(flush);
    expect(callsOf("toggle_shopping_item")).toEqual([]);

    fireEvent.click(within(rowOf("Bread")).getByTestId("shopping-convert"));
    expect(screen.getByTestId("txn-note")).toHaveValue("Bread");
    type("txn-amount", "45");
    await act(async () => {
      fireEvent.submit(screen.getByTestId("txn-form-body"));
      await flush();
    });
    expect(callsOf("create_transaction")).toHaveLength(1);
    expect(callsOf("toggle_shopping_item")).toEqual([{ id: 3 }]);
    expect(namesIn("shopping-group-bought")).toEqual(["Bread", "Batteries"]);
    expect(screen.queryByTestId("txn-form")).toBeNull();
  });

  it("filters by tab and search, with the counts of the whole list on the tabs", async () => {
    await renderPage();
    expect(screen.getByTestId("shopping-count")).toHaveTextContent("2 to buy");
    type("shopping-search", "   ");
    expect(namesIn("shopping-group-unbought")).toEqual(["Bread", "Coffee beans"]);

    type("shopping-search", "ROAST");
    expect(namesIn("shopping-group-unbought")).toEqual(["Coffee beans"]);
    expect(screen.queryByTestId("shopping-group-bought")).toBeNull();
    expect(screen.getByTestId("shopping-tab-bought")).toHaveTextContent("Purchased (1)");

    fireEvent.click(screen.getByTestId("shopping-tab-bought"));
    expect(screen.queryByTestId("shopping-group-unbought")).toBeNull();
    expect(screen.queryByTestId("shopping-group-bought")).toBeNull();

    fireEvent.click(screen.getByTestId("shopping-tab-unbought"));
    type("shopping-search", "milk");
    expect(screen.getByTestId("shopping-empty-search")).toHaveTextContent('No unbought items match "milk"');
  });

  it("keeps the editor open on a failed save, deletes at once, and asks before clearing", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await renderPage();
    fireEvent.click(within(rowOf("Bread")).getByTestId("shopping-edit"));
    type("shopping-edit-name", "  Rye bread ");
    await act(async () => {
      fireEvent.keyDown(screen.getByTestId("shopping-edit-note"), { key: "Enter" });
      await flush();
    });
    expect(callsOf("update_shopping_item")).toEqual([{ id: 3, payload: { name: "Rye bread", note: null } }]);
    expect(alert).toHaveBeenCalledWith("Failed to update shopping item: database is locked");
    expect(screen.getByTestId("shopping-edit-name")).toHaveValue("  Rye bread ");
    fireEvent.keyDown(screen.getByTestId("shopping-edit-name"), { key: "Escape" });
    expect(screen.queryByTestId("shopping-editor")).toBeNull();

    await act(async () => {
      fireEvent.click(within(rowOf("Bread")).getByTestId("shopping-delete"));
      fireEvent.click(screen.getByTestId("shopping-clear"));
      await flush();
    });
    expect(callsOf("delete_shopping_item")).toEqual([{ id: 3 }]);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm).toHaveBeenCalledWith("Remove all 1 purchased items from the list?");
    expect(callsOf("clear_completed_shopping_items")).toEqual([]);
  });

  it("shows the counts on tabs, headings and the clear button, and the purchased rows' dates", async () => {
    rows.push({ ...item(4, "Soap", 1, "lavender"), created_at: "" });
    await renderPage();
    expect(["all", "unbought", "bought"].map((id) => screen.getByTestId(`shopping-tab-${id}`).textContent)).toEqual([
      "All (4)", "To Buy (2)", "Purchased (2)",
    ]);
    expect(screen.getByTestId("shopping-tab-all")).toHaveAttribute("aria-selected", "true");
    expect(within(screen.getByTestId("shopping-group-unbought")).getByRole("heading")).toHaveTextContent("To Buy (2)");
    expect(within(screen.getByTestId("shopping-group-bought")).getByRole("heading")).toHaveTextContent("Purchased (2)");
    expect(namesIn("shopping-group-bought")).toEqual(["Soap", "Batteries"]);
    expect(within(rowOf("Soap")).getByTestId("shopping-note")).toHaveTextContent("lavender");
    expect(within(rowOf("Soap")).getByTestId("shopping-done-date")).toHaveTextContent(/^Done$/);
    expect(within(rowOf("Batteries")).getByTestId("shopping-done-date")).toHaveTextContent(/^2026-12-14$/);
    expect(screen.getByTestId("shopping-clear")).toHaveTextContent("Clear Completed (2)");

    type("shopping-search", " ");
    expect(screen.getByTestId("shopping-search-clear")).toBeInTheDocument();
    type("shopping-search", "so");
    expect(namesIn("shopping-group-bought")).toEqual(["Soap"]);
    fireEvent.click(screen.getByTestId("shopping-search-clear"));
    expect(screen.getByTestId("shopping-search")).toHaveValue("");
    expect(screen.queryByTestId("shopping-search-clear")).toBeNull();
    expect(namesIn("shopping-group-bought")).toEqual(["Soap", "Batteries"]);
  });

  it("ticks and unticks each row by its own id, deletes a purchased row, and clears once confirmed", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    await renderPage();
    await act(async () => {
      fireEvent.click(within(rowOf("Coffee beans")).getByTestId("shopping-toggle"));
      await flush();
    });
    expect(callsOf("toggle_shopping_item")).toEqual([{ id: 2 }]);
    await waitFor(() => expect(namesIn("shopping-group-unbought")).toEqual(["Bread"]));
    expect(namesIn("shopping-group-bought")).toEqual(["Coffee beans", "Batteries"]);

    await act(async () => {
      fireEvent.click(within(rowOf("Batteries")).getByTestId("shopping-toggle"));
      await flush();
    });
    expect(callsOf("toggle_shopping_item")).toEqual([{ id: 2 }, { id: 1 }]);
    await waitFor(() => expect(namesIn("shopping-group-unbought")).toEqual(["Bread", "Batteries"]));

    await act(async () => {
      fireEvent.click(within(rowOf("Coffee beans")).getByTestId("shopping-delete"));
      await flush();
    });
    expect(callsOf("delete_shopping_item")).toEqual([{ id: 2 }]);

    rows = rows.filter((r) => r.id !== 2);
    rows = rows.map((r) => (r.id === 3 ? { ...r, is_checked: 1 } : r));
    await act(() => useAppStore.getState().loadShoppingItems());
    expect(await screen.findByText("Clear Completed (1)")).toBeInTheDocument();
    const loadsBefore = callsOf("get_shopping_items").length;
    await act(async () => {
      fireEvent.click(screen.getByTestId("shopping-clear"));
      await flush();
    });
    expect(confirm).toHaveBeenCalledWith("Remove all 1 purchased items from the list?");
    expect(callsOf("clear_completed_shopping_items")).toEqual([{}]);
    expect(callsOf("get_shopping_items").length).toBe(loadsBefore + 1);
  });

  it("closes the editor after a save, refuses a blank name, and keeps a failed add in the fields", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    bridge = installFakeBridge({
      get_shopping_items: () => listed(),
      update_shopping_item: ({ id }: Record<string, unknown>) => rows.find((r) => r.id === id),
      create_shopping_item: () => {
        throw "Failed to add shopping item: disk full";
      },
    });
    await renderPage();
    fireEvent.click(within(rowOf("Coffee beans")).getByTestId("shopping-edit"));
    expect(screen.getByTestId("shopping-edit-name")).toHaveValue("Coffee beans");
    expect(screen.getByTestId("shopping-edit-note")).toHaveValue("1kg, dark roast");
    type("shopping-edit-name", "   ");
    expect(screen.getByTestId("shopping-edit-save")).toBeDisabled();
    fireEvent.keyDown(screen.getByTestId("shopping-edit-name"), { key: "Enter" });
    await act(flush);
    type("shopping-edit-name", "Beans");
    type("shopping-edit-note", " 500g ");
    fireEvent.keyDown(screen.getByTestId("shopping-edit-name"), { key: "Tab" });
    expect(screen.getByTestId("shopping-editor")).toBeInTheDocument();
    await act(async () => {
      fireEvent.click(screen.getByTestId("shopping-edit-save"));
      await flush();
    });
    expect(callsOf("update_shopping_item")).toEqual([{ id: 2, payload: { name: "Beans", note: "500g" } }]);
    expect(screen.queryByTestId("shopping-editor")).toBeNull();
    expect(alert).not.toHaveBeenCalled();

    fireEvent.click(within(rowOf("Bread")).getByTestId("shopping-edit"));
    fireEvent.click(screen.getByTestId("shopping-edit-cancel"));
    expect(screen.queryByTestId("shopping-editor")).toBeNull();

    type("shopping-add-name", "   ");
    expect(screen.getByTestId("shopping-add")).toBeDisabled();
    await act(async () => {
      fireEvent.submit(screen.getByTestId("shopping-add-form"));
      await flush();
    });
    expect(callsOf("create_shopping_item")).toEqual([]);
    type("shopping-add-name", "Tea");
    type("shopping-add-note", "green");
    await act(async () => {
      fireEvent.submit(screen.getByTestId("shopping-add-form"));
      await flush();
    });
    expect(alert).toHaveBeenCalledWith("Failed to add shopping item: disk full");
    expect(screen.getByTestId("shopping-add-name")).toHaveValue("Tea");
    expect(screen.getByTestId("shopping-add-note")).toHaveValue("green");
    expect(screen.getByTestId("shopping-add")).toBeEnabled();
  });

  it.each([
    ["nothing at all", [] as ShoppingListItem[], "shopping-empty", "Your shopping list is empty"],
    ["only bought items", [item(1, "Batteries", 1)], "shopping-all-bought", "All items bought! 🎉"],
  ])("tells when the list holds %s", async (_what, list, testId, text) => {
    rows = list;
    await renderPage();
    expect(screen.getByTestId(testId)).toHaveTextContent(text);
    expect(screen.getByTestId("shopping-count")).toHaveTextContent("0 to buy");
    expect(screen.queryByTestId("shopping-clear") === null).toBe(list.length === 0);
    expect(screen.queryByTestId("shopping-search") === null).toBe(list.length === 0);
  });
});
