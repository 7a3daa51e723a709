import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { BillItem } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeCategory } from "../../test/records";
import { BillsPage } from "./BillsPage";
import { makeBill } from "./testBills";


const ACCOUNTS = [
  makeAccount(1, { name: "Everyday", type: "bank", currency: "INR", current_balance: 5000 }),
  makeAccount(2, { name: "Dollars", type: "bank", currency: "USD", current_balance: 120.5 }),
];

let bridge: FakeBridge;
const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());

function show(bills: BillItem[], handlers: Record<string, unknown> = {}, accounts = ACCOUNTS) {
  bridge = installFakeBridge({ get_bills: bills, get_accounts: accounts, ...handlers });
  useAppStore.setState({ bills, accounts, categories: [makeCategory(5, { name: "Utilities" }), makeCategory(6, { kind: "income" })] });
  render(<BillsPage />);
}

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ settings: TEST_SETTINGS });
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("the tabs", () => {
  it("show their empty texts and counts without bills", () => {
    show([]);
    expect(screen.getByTestId("bills-tab-upcoming")).toHaveTextContent("Upcoming Dues (0)");
    expect(screen.getByTestId("bills-tab-paid")).toHaveTextContent("Paid History (0)");
    expect(screen.queryByTestId("bills-overdue-count")).toBeNull();
    expect(screen.getByText("No Upcoming Bills")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("bills-tab-paid"));
    expect(screen.getByText("No Paid Bills History")).toBeInTheDocument();
    expect(screen.queryByTestId("bills-add-first")).toBeNull();
  });

  it("mark only the overdue card and show each bill in its own tab and currency", () => {
    show([
      makeBill(1, { is_overdue: true, name: "Rent" }),
      makeBill(2, { name: "Streaming", account_id: 2, account_name: "Dollars", recurrence: "monthly", amount: 15 }),
      makeBill(3, { is_paid: 1, name: "Water" }),
    ]);
    expect(screen.getByTestId("bills-overdue-count")).toHaveTextContent("1 Overdue");
    const [rent, streaming] = screen.getAllByTestId("bill-card");
    expect(rent).toHaveAttribute("data-overdue", "true");
    expect(within(rent).getByTestId("bill-icon")).toHaveAttribute("data-icon", "overdue");
    expect(within(rent).getByTestId("bill-amount")).toHaveTextContent("₹2,500.00");
    expect(streaming).not.toHaveAttribute("data-overdue");
    expect(within(streaming).queryByTestId("bill-overdue-badge")).toBeNull();
    expect(within(streaming).getByTestId("bill-recurrence")).toHaveTextContent("Monthly");
    expect(within(streaming).getByTestId("bill-amount")).toHaveTextContent("$15.00");
    fireEvent.click(screen.getByTestId("bills-tab-paid"));
    const [water] = screen.getAllByTestId("bill-card");
    expect(within(water).getByText("Recorded in ledger")).toBeInTheDocument();
    expect(within(water).getByTestId("bill-undo")).toHaveAttribute("title", "Revert this payment and return money to your account");
  });
});

describe("paying and undoing", () => {
  it("confirms in the default account's currency, pays and re-loads; a refusal is alerted", async () => {
    const dollarsFirst = [ACCOUNTS[1], { ...ACCOUNTS[0], id: 3 }];
    show([makeBill(1, { name: "Gym", amount: 30 })], {
      mark_bill_paid: () => {
        throw "No active bank or cash account available to pay this bill";
      },
    }, dollarsFirst);
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    fireEvent.click(screen.getByTestId("bill-pay"));
    expect(calls("mark_bill_paid")).toEqual([]);
    fireEvent.click(screen.getByTestId("bill-pay"));
    expect(confirm).toHaveBeenLastCalledWith(
      'Are you sure you want to mark "Gym" as paid now?\n\nThis will immediately deduct $30.00 from your default account and record a paid expense in your ledger today.',
    );
    await settle();
    expect(calls("mark_bill_paid")).toEqual([{ id: 1 }]);
    expect(alert).toHaveBeenCalledWith("No active bank or cash account available to pay this bill");
    expect(screen.getByTestId("bill-pay")).not.toBeDisabled();
  });

  it("confirms an undo in the bill's account's currency, and disables only the busy bill's button while it runs", async () => {
    show([makeBill(1, { is_paid: 1, name: "Streaming", account_id: 2, amount: 15 }), makeBill(2, { is_paid: 1 })]);
    bridge.hold("unmark_bill_paid");
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    fireEvent.click(screen.getByTestId("bills-tab-paid"));
    fireEvent.click(screen.getAllByTestId("bill-undo")[0]);
    expect(confirm.mock.calls[0][0]).toContain("restore $15.00 back to your account balance");
    await settle();
    const buttons = screen.getAllByTestId("bill-undo");
    expect(buttons.map((button) => (button as HTMLButtonElement).disabled)).toEqual([true, false]);
    bridge.release();
    await settle();
    expect(calls("unmark_bill_paid")).toEqual([{ id: 1 }]);
    expect(bridge.commands()).toContain("get_budgets");
    expect(screen.getAllByTestId("bill-undo")[0]).not.toBeDisabled();
  });

  it("keep an archived account's currency on the card, in the confirm and in the edit dialog", () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    // The store holds the active accounts only; the record carries the archived one's currency.
    show([makeBill(1, { name: "Netflix", amount: 50, account_id: 7, account_name: "Dollar Bank", account_currency: "USD" })]);
    expect(screen.getByTestId("bill-amount")).toHaveTextContent("$50.00");
    fireEvent.click(screen.getByText("Mark as Paid"));
    expect(confirm.mock.calls[0][0]).toContain("This will immediately deduct $50.00 from Dollar Bank");
    fireEvent.click(screen.getByTitle("Edit Bill"));
    expect(screen.getByText("Amount (USD) *")).toBeInTheDocument();
  });
});

describe("the bill dialog and deletion", () => {
  it("adds a bill labelled in the chosen account's currency, after refusing a bad amount", async () => {
    show([], { create_bill: makeBill(9) });
    fireEvent.click(screen.getByTestId("bills-add"));
    expect(screen.getByTestId("bill-form-account")).toHaveValue("1");
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual([
      "-- Auto select default account --", "Everyday (₹5,000.00)", "Dollars ($120.50)", "-- Select Category --", "Utilities",
    ]);
    fireEvent.change(screen.getByTestId("bill-form-account"), { target: { value: "2" } });
    expect(screen.getByText("Amount (USD) *")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("bill-form-name"), { target: { value: " Cloud " } });
    fireEvent.change(screen.getByTestId("bill-form-amount"), { target: { value: "0" } });
    fireEvent.submit(screen.getByTestId("bill-form-name").closest("form")!);
    expect(screen.getByTestId("bill-form-error")).toHaveTextContent("Amount must be greater than 0");
    fireEvent.change(screen.getByTestId("bill-form-amount"), { target: { value: "9.99" } });
    fireEvent.change(screen.getByTestId("bill-form-due"), { target: { value: "2026-03-01" } });
    expect(screen.getByTestId("bill-form-note")).toHaveTextContent("This creates a reminder for 2026-03-01.");
    fireEvent.click(screen.getByTestId("bill-form-recurrence-monthly"));
    fireEvent.click(screen.getByTestId("bill-form-save"));
    await settle();
    expect(calls("create_bill")).toEqual([{
      payload: { name: "Cloud", amount: 9.99, due_date: "2026-03-01", account_id: 2, category_id: null, recurrence: "monthly" },
    }]);
    expect(calls("check_and_send_due_reminders")).toHaveLength(1);
    expect(screen.queryByTestId("bill-form")).toBeNull();
  });

  it("preselects the default account when no account is active", () => {
    show([], {}, [makeAccount(1, { is_archived: 1 })]);
    fireEvent.click(screen.getByTestId("bills-add"));
    expect(screen.getByTestId("bill-form-account")).toHaveValue("");
  });

  it("edits a paid bill through update_bill as still paid, and a new bill afterwards is created", async () => {
    show([makeBill(4, { is_paid: 1, name: "Water", amount: 300, due_date: "2026-01-10", account_id: 1, category_id: 5, recurrence: "yearly" })], {
      update_bill: makeBill(4),
      create_bill: makeBill(9),
    });
    fireEvent.click(screen.getByTestId("bills-tab-paid"));
    fireEvent.click(screen.getByTestId("bill-edit"));
    expect(screen.getByRole("heading", { name: "Edit Bill" })).toBeInTheDocument();
    expect(screen.getByTestId("bill-form-name")).toHaveValue("Water");
    expect(screen.getByTestId("bill-form-amount")).toHaveValue(300);
    expect(screen.getByTestId("bill-form-due")).toHaveValue("2026-01-10");
    expect(screen.getByTestId("bill-form-recurrence-yearly")).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("bill-form-save")).toHaveTextContent("Save Changes");
    fireEvent.change(screen.getByTestId("bill-form-amount"), { target: { value: "320" } });
    fireEvent.click(screen.getByTestId("bill-form-save"));
    await settle();
    expect(calls("update_bill")).toEqual([{
      id: 4,
      payload: { name: "Water", amount: 320, due_date: "2026-01-10", account_id: 1, category_id: 5, is_paid: true, recurrence: "yearly" },
    }]);
    expect(screen.queryByTestId("bill-form")).toBeNull();

    fireEvent.click(screen.getByTestId("bills-add"));
    expect(screen.getByRole("heading", { name: "Add Upcoming Bill" })).toBeInTheDocument();
    expect(screen.getByTestId("bill-form-name")).toHaveValue("");
    expect(screen.getByTestId("bill-form-save")).toHaveTextContent("Add Bill");
    fireEvent.change(screen.getByTestId("bill-form-name"), { target: { value: "Gas" } });
    fireEvent.change(screen.getByTestId("bill-form-amount"), { target: { value: "50" } });
    fireEvent.click(screen.getByTestId("bill-form-save"));
    await settle();
    expect(calls("create_bill")).toEqual([{ payload: expect.objectContaining({ name: "Gas", amount: 50, account_id: 1, recurrence: "none" }) }]);
    expect(calls("update_bill")).toHaveLength(1);
  });

  it.each([
    ["   ", "10", "2026-03-01", "Bill name is required"],
    ["Gas", "", "2026-03-01", "Amount must be greater than 0"],
    ["Gas", "-1", "2026-03-01", "Amount must be greater than 0"],
    ["Gas", "10", "", "Due date is required"],
  ])("refuses name %j, amount %j, due %j without sending", (name, amount, due, message) => {
    show([], { create_bill: makeBill(9) });
    fireEvent.click(screen.getByTestId("bills-add"));
    fireEvent.change(screen.getByTestId("bill-form-name"), { target: { value: name } });
    fireEvent.change(screen.getByTestId("bill-form-amount"), { target: { value: amount } });
    fireEvent.change(screen.getByTestId("bill-form-due"), { target: { value: due } });
    fireEvent.submit(screen.getByTestId("bill-form-name").closest("form")!);
    expect(screen.getByTestId("bill-form-error")).toHaveTextContent(message);
    expect(calls("create_bill")).toEqual([]);
  });

  it("deletes the bill asked for, and nothing when cancelled", async () => {
    show([makeBill(7), makeBill(8)], { delete_bill: null });
    fireEvent.click(screen.getAllByTestId("bill-delete")[1]);
    expect(screen.getByRole("heading", { name: "Delete Bill?" })).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("bill-delete-dialog-cancel"));
    expect(screen.queryByTestId("bill-delete-dialog")).toBeNull();
    fireEvent.click(screen.getAllByTestId("bill-delete")[1]);
    fireEvent.keyDown(screen.getByTestId("bill-delete-dialog-confirm"), { key: "Escape" });
    expect(screen.queryByTestId("bill-delete-dialog")).toBeNull();
    expect(calls("delete_bill")).toEqual([]);
    fireEvent.click(screen.getAllByTestId("bill-delete")[1]);
    fireEvent.click(screen.getByTestId("bill-delete-dialog-confirm"));
    await settle();
    expect(calls("delete_bill")).toEqual([{ id: 8 }]);
    expect(bridge.commands()).toContain("get_bills");
  });
});

describe("a bill's card", () => {
  it("shows its due date, account, category and state", () => {
    setDateFormat("DD/MM/YYYY");
    show([
      makeBill(1, { name: "Power", due_date: "2026-02-20", account_id: 1, account_name: "Everyday", category_name: "Utilities", recurrence: "yearly" }),
      makeBill(2, { is_paid: 1, name: "Water" }),
    ]);
    const [power] = screen.getAllByTestId("bill-card");
    expect(within(power).getByTestId("bill-due")).toHaveTextContent("Due: 20/02/2026");
    expect(within(power).getByText("Everyday")).toBeInTheDocument();
    expect(within(power).getByText("Category: Utilities")).toBeInTheDocument();
    expect(within(power).getByText("Pending payment")).toBeInTheDocument();
    expect(within(power).getByTestId("bill-recurrence")).toHaveTextContent("Yearly");
    expect(within(power).getByTestId("bill-icon")).toHaveAttribute("data-icon", "bill");
    expect(within(power).queryByText("Paid")).toBeNull();
    expect(within(power).getByTestId("bill-pay")).toHaveTextContent("Mark as Paid");
    expect(screen.getByTestId("bills-tab-upcoming")).toHaveTextContent("Upcoming Dues (1)");
    expect(screen.getByTestId("bills-tab-paid")).toHaveTextContent("Paid History (1)");

    fireEvent.click(screen.getByTestId("bills-tab-paid"));
    const [water] = screen.getAllByTestId("bill-card");
    expect(within(water).getByText("Paid")).toBeInTheDocument();
    expect(within(water).getByTestId("bill-icon")).toHaveAttribute("data-icon", "paid");
    expect(within(water).queryByTestId("bill-recurrence")).toBeNull();
  });

  it("pays a bill once confirmed and re-reads the bills and accounts", async () => {
    show([makeBill(3, { name: "Gym", amount: 30, account_id: 1, account_name: "Everyday" })], { mark_bill_paid: null });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    fireEvent.click(screen.getByTestId("bill-pay"));
    expect(confirm).toHaveBeenCalledWith(
      'Are you sure you want to mark "Gym" as paid now?\n\nThis will immediately deduct ₹30.00 from Everyday and record a paid expense in your ledger today.',
    );
    await settle();
    expect(calls("mark_bill_paid")).toEqual([{ id: 3 }]);
    expect(bridge.commands()).toEqual(expect.arrayContaining(["get_bills", "get_accounts"]));
  });
});
