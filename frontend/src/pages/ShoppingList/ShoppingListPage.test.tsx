import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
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
    toggle_shopping_item: ({ id }: Record<string, unknown>) => {
      const row = rows.find((r) => r.id === id)!;
      row.is_checked = row.is_checked ? 0 : 1;
      return row;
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
});
