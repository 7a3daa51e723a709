import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { WarrantyItem } from "../../store/types";
import { flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { WarrantiesPage } from "./WarrantiesPage";

const warranty = (id: number, item_name: string, patch: Partial<WarrantyItem> = {}): WarrantyItem => ({
  id, item_name, purchase_date: "2026-01-10", expires_on: "2027-01-10", transaction_id: null, notes: null,
  days_remaining: 45, is_expiring_soon: false, is_expired: false, ...patch,
});

const LIST: WarrantyItem[] = [
  warranty(1, "Old kettle", { expires_on: "2026-12-15", days_remaining: -1, is_expired: true }),
  warranty(2, "Headphones", { expires_on: "2026-12-16", days_remaining: 0, is_expiring_soon: true, transaction_id: 41 }),
  warranty(3, "Laptop", { expires_on: "2027-01-05", days_remaining: 20, is_expiring_soon: true }),
  warranty(4, "Fridge", { purchase_date: null, expires_on: null, days_remaining: null, notes: "Serial 123" }),
];

let bridge: FakeBridge;
const refuse = (text: string) => () => {
  throw text;
};

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge({
    get_warranties: () => LIST,
    update_warranty: ({ id }: Record<string, unknown>) => LIST.find((w) => w.id === id),
  });
  resetStore();
  useAppStore.setState({ warranties: LIST });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeBridge();
});

const card = (name: string) => screen.getAllByTestId("warranty-card").find((el) => el.textContent?.includes(name))!;
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const submit = () =>
  act(async () => {
    fireEvent.submit(screen.getByTestId("warranty-form-body"));
    await flush();
  });
const callsOf = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

describe("warranties page", () => {
  it("warns about the two expiring soon and shows each card's badge", () => {
    render(<WarrantiesPage />);
    expect(screen.getByTestId("warranty-warning")).toHaveTextContent(
      "2 item(s) have warranties expiring within the next 30 days. Review them before coverage ends.",
    );
    expect(screen.getAllByTestId("warranty-badge").map((b) => b.textContent)).toEqual([
      "Expired", "Expiring Soon (0d left)", "Expiring Soon (20d left)", "Active",
    ]);
    expect(card("Old kettle")).toHaveClass("opacity-60");
    expect(within(card("Fridge")).getByTestId("warranty-valid-until")).toHaveTextContent("Valid until: Indefinite");
    expect(within(card("Fridge")).getByTestId("warranty-purchased")).toHaveTextContent("Purchase date not set");
    expect(within(card("Headphones")).getByTestId("warranty-linked")).toHaveTextContent("Linked to Transaction #41");
  });

  it("refuses a blank name without a call, and proposes a year's cover from today", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2028, 1, 29, 12, 0));
    render(<WarrantiesPage />);
    fireEvent.click(screen.getByTestId("warranty-add"));
    expect(screen.getByRole("heading", { name: "Track New Warranty" })).toBeInTheDocument();
    expect(screen.getByTestId("warranty-form-purchase")).toHaveValue("2028-02-29");
    expect(screen.getByTestId("warranty-form-expires")).toHaveValue("2029-03-01");
    type("warranty-form-name", "   ");
    await submit();
    expect(screen.getByTestId("warranty-form-error")).toHaveTextContent("Item name is required");
    expect(callsOf("create_warranty")).toEqual([]);
  });

  it.each([
    ["an expiry before the purchase", "2026-05-02", "2026-05-01", "Expiry date cannot be before the purchase date"],
    ["an expiry the date control turned into the year 30", "2026-05-01", "0030-12-02", "Expiry date must be between 1900 and 2199"],
  ])("refuses %s without a call", async (_what, purchase, expires, message) => {
    render(<WarrantiesPage />);
    fireEvent.click(screen.getByTestId("warranty-add"));
    type("warranty-form-name", "Sony Bravia");
    type("warranty-form-purchase", purchase);
    type("warranty-form-expires", expires);
    await submit();
    expect(screen.getByTestId("warranty-form-error")).toHaveTextContent(message);
    expect(callsOf("create_warranty")).toEqual([]);
  });

  it("edits a linked warranty without sending a link, and keeps the dialog on a failure", async () => {
    render(<WarrantiesPage />);
    fireEvent.click(within(card("Headphones")).getByTestId("warranty-edit"));
    expect(screen.getByTestId("warranty-form-name")).toHaveValue("Headphones");
    type("warranty-form-notes", "  Box kept  ");
    await submit();
    expect(callsOf("update_warranty")).toEqual([
      { id: 2, payload: { item_name: "Headphones", purchase_date: "2026-01-10", expires_on: "2026-12-16", notes: "Box kept" } },
    ]);
    expect(screen.queryByTestId("warranty-form")).toBeNull();
    expect(within(card("Headphones")).getByTestId("warranty-linked")).toHaveTextContent("Linked to Transaction #41");

    installFakeBridge({ update_warranty: refuse("Failed to update warranty: database is locked") });
    fireEvent.click(within(card("Laptop")).getByTestId("warranty-edit"));
    expect(screen.getByRole("heading", { name: "Edit Warranty" })).toBeInTheDocument();
    await submit();
    expect(screen.getByTestId("warranty-form-error")).toHaveTextContent("Failed to update warranty: database is locked");
    expect(screen.getByTestId("warranty-form-save")).toBeEnabled();
  });

  it("deletes only after its own confirmation, and stays open with an alert on failure", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<WarrantiesPage />);
    fireEvent.click(within(card("Laptop")).getByTestId("warranty-delete"));
    fireEvent.click(screen.getByTestId("warranty-delete-cancel"));
    expect(callsOf("delete_warranty")).toEqual([]);

    fireEvent.click(within(card("Laptop")).getByTestId("warranty-delete"));
    await act(async () => {
      fireEvent.click(screen.getByTestId("warranty-delete-confirm"));
      await flush();
    });
    expect(callsOf("delete_warranty")).toEqual([{ id: 3 }]);
    expect(bridge.commands()).toContain("get_warranties");
    expect(screen.queryByTestId("warranty-delete-dialog")).toBeNull();

    installFakeBridge({ delete_warranty: refuse("Failed to delete warranty: disk I/O error") });
    fireEvent.click(within(card("Fridge")).getByTestId("warranty-delete"));
    await act(async () => {
      fireEvent.click(screen.getByTestId("warranty-delete-confirm"));
      await flush();
    });
    expect(alert).toHaveBeenCalledWith("Failed to delete warranty: disk I/O error");
    expect(screen.getByTestId("warranty-delete-dialog")).toBeInTheDocument();
  });

  it("offers the first warranty when there is none", () => {
    useAppStore.setState({ warranties: [] });
    render(<WarrantiesPage />);
    expect(screen.queryByTestId("warranty-warning")).toBeNull();
    fireEvent.click(screen.getByTestId("warranty-add-first"));
    expect(screen.getByTestId("warranty-form")).toBeInTheDocument();
  });

  it("shows each card's dates and notes, and warns about a single item expiring soon", () => {
    useAppStore.setState({ warranties: [LIST[2], LIST[3]] });
    render(<WarrantiesPage />);
    expect(screen.getByTestId("warranty-warning")).toHaveTextContent(
      "1 item(s) have warranties expiring within the next 30 days.",
    );
    expect(within(card("Laptop")).getByTestId("warranty-purchased")).toHaveTextContent(/^Purchased: 2026-01-10$/);
    expect(within(card("Laptop")).getByTestId("warranty-valid-until")).toHaveTextContent(/^Valid until: 2027-01-05$/);
    act(() => setDateFormat("DD/MM/YYYY"));
    expect(within(card("Laptop")).getByTestId("warranty-valid-until")).toHaveTextContent(/^Valid until: 05\/01\/2027$/);
    expect(within(card("Laptop")).queryByTestId("warranty-notes")).toBeNull();
    expect(within(card("Laptop")).queryByTestId("warranty-linked")).toBeNull();
    expect(within(card("Fridge")).getByTestId("warranty-notes")).toHaveTextContent(/^Serial 123$/);
    expect(screen.getAllByTestId("warranty-card").map((c) => c.dataset.tone)).toEqual(["soon", "active"]);
    expect(screen.queryByTestId("warranties-empty")).toBeNull();
  });

  it("tracks a new warranty with a create, not an update, and re-loads the list", async () => {
    bridge = installFakeBridge({
      get_warranties: () => LIST,
      create_warranty: () => warranty(9, "Sony Bravia"),
    });
    render(<WarrantiesPage />);
    fireEvent.click(within(card("Laptop")).getByTestId("warranty-edit"));
    expect(screen.getByTestId("warranty-form-save")).toHaveTextContent("Save Changes");
    fireEvent.click(screen.getByTestId("warranty-form-cancel"));
    expect(screen.queryByTestId("warranty-form")).toBeNull();

    fireEvent.click(screen.getByTestId("warranty-add"));
    expect(screen.getByTestId("warranty-form-name")).toHaveValue("");
    expect(screen.getByTestId("warranty-form-notes")).toHaveValue("");
    expect(screen.getByTestId("warranty-form-save")).toHaveTextContent("Track Warranty");
    type("warranty-form-name", " Sony Bravia ");
    type("warranty-form-purchase", "");
    type("warranty-form-expires", "2028-03-01");
    type("warranty-form-notes", "Invoice 77");
    await submit();
    expect(callsOf("create_warranty")).toEqual([
      { payload: { item_name: "Sony Bravia", purchase_date: null, expires_on: "2028-03-01", notes: "Invoice 77" } },
    ]);
    expect(callsOf("update_warranty")).toEqual([]);
    expect(bridge.commands()).toEqual(["create_warranty", "get_warranties"]);
    expect(screen.queryByTestId("warranty-form")).toBeNull();
  });

  it("clears an earlier error when the form opens again, and closes both dialogs with Escape", async () => {
    render(<WarrantiesPage />);
    fireEvent.click(screen.getByTestId("warranty-add"));
    type("warranty-form-expires", "");
    type("warranty-form-name", "Kettle");
    await submit();
    expect(screen.getByTestId("warranty-form-error")).toHaveTextContent("Expiration date is required");
    fireEvent.keyDown(screen.getByTestId("warranty-form-name"), { key: "Escape" });
    expect(screen.queryByTestId("warranty-form")).toBeNull();
    fireEvent.click(screen.getByTestId("warranty-add"));
    expect(screen.queryByTestId("warranty-form-error")).toBeNull();
    expect(screen.getByTestId("warranty-form-name")).toHaveValue("");
    await submit();
    expect(screen.getByTestId("warranty-form-error")).toHaveTextContent("Item name is required");
    fireEvent.click(screen.getByTestId("warranty-form-close"));
    fireEvent.click(within(card("Laptop")).getByTestId("warranty-edit"));
    expect(screen.queryByTestId("warranty-form-error")).toBeNull();
    fireEvent.click(screen.getByTestId("warranty-form-close"));

    fireEvent.click(within(card("Laptop")).getByTestId("warranty-delete"));
    expect(screen.getByTestId("warranty-delete-dialog")).toHaveTextContent("Are you sure you want to delete this warranty record?");
    fireEvent.keyDown(screen.getByTestId("warranty-delete-confirm"), { key: "Escape" });
    expect(screen.queryByTestId("warranty-delete-dialog")).toBeNull();
    expect(callsOf("delete_warranty")).toEqual([]);
  });
});
