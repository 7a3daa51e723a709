import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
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

  it("deletes from the page's own dialog, which stays open after a refusal", async () => {
    let refuse = true;
    show([makeBill(7)], {
      delete_bill: () => {
        if (refuse) throw "Failed to delete bill: database is locked";
        return null;
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    fireEvent.click(screen.getByTestId("bill-delete"));
    expect(screen.getByText("Are you sure you want to delete this bill reminder?")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("bill-delete-dialog-confirm"));
    await settle();
    expect(alert).toHaveBeenCalledWith("Failed to delete bill: database is locked");
    expect(screen.getByTestId("bill-delete-dialog")).toBeInTheDocument();
    refuse = false;
    fireEvent.click(screen.getByTestId("bill-delete-dialog-confirm"));
    await settle();
    expect(screen.queryByTestId("bill-delete-dialog")).toBeNull();
  });
});
