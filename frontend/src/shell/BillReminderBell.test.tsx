import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useAppStore } from "../store";
import type { BillReminder } from "../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { makeAccount } from "../test/records";
import { makeBill } from "../pages/Bills/testBills";
import { BillReminderBell } from "./BillReminderBell";
import { bellTitle, popoverSubtitle, reminderBadge } from "./billReminderText";


function reminder(bill_id: number, days: number, patch: Partial<BillReminder> = {}): BillReminder {
  const status = days < 0 ? "overdue" : days === 0 ? "due_today" : "due_tomorrow";
  return {
    bill_id, bill_name: `Bill ${bill_id}`, amount: 2500, due_date: "2026-02-10", account_name: null, status,
    days_until_due: days, ...patch,
  };
}

let bridge: FakeBridge;
const settle = () => act(() => flush());

function show(reminders: BillReminder[], handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({ check_and_send_due_reminders: reminders, ...handlers });
  useAppStore.setState({ billReminders: reminders });
  render(
    <div>
      <BillReminderBell />
      <p data-testid="outside">elsewhere</p>
      <input aria-label="Page field" />
    </div>,
  );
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

describe("the bell's texts", () => {
  it.each([
    [0, "No bill reminders", "All bills up to date"],
    [1, "1 bill reminder pending", "1 due or upcoming bill"],
    [3, "3 bill reminders pending", "3 due or upcoming bills"],
  ])("with %s reminders read %s and %s", (count, title, subtitle) => {
    expect(bellTitle(count)).toBe(title);
    expect(popoverSubtitle(count)).toBe(subtitle);
  });

  it.each([
    [-4, "OVERDUE (4d)"],
    [0, "DUE TODAY"],
    [1, "DUE TOMORROW (1d)"],
    [2, "DUE IN 2 DAYS (2d)"],
    [5, "DUE IN 5 DAYS (5d)"],
  ])("a reminder %s days away has the badge %s", (days, badge) => {
    expect(reminderBadge(reminder(1, days))).toBe(badge);
  });
});

describe("the bell", () => {
  it("without reminders shows no count and, opened, the empty texts and disabled alerts", () => {
    useAppStore.setState({ settings: { ...TEST_SETTINGS, notify_os: false } });
    show([]);
    const bell = screen.getByTestId("bill-bell");
    expect(bell).toHaveAttribute("title", "No bill reminders");
    expect(screen.queryByTestId("bill-bell-count")).toBeNull();
    fireEvent.click(bell);
    expect(screen.getByTestId("bill-popover-subtitle")).toHaveTextContent("All bills up to date");
    expect(screen.getByText("No Pending Reminders")).toBeInTheDocument();
    expect(screen.getByTestId("bill-popover-status")).toHaveTextContent("Desktop Alerts:Disabled");
  });

  it("counts in red when one is overdue, and lists each reminder in its bill's currency", () => {
    useAppStore.setState({
      settings: { ...TEST_SETTINGS, notify_advance_days: 0 },
      // A card pays only the bill that names it; the other has no account that could pay it, so the base currency.
      accounts: [makeAccount(2, { currency: "USD", type: "credit_card" })],
      bills: [makeBill(1, { account_id: 2 }), makeBill(2)],
    });
    show([reminder(1, -4, { account_name: "Dollars", amount: 40 }), reminder(2, 0)]);
    expect(screen.getByTestId("bill-bell-count")).toHaveTextContent("2");
    expect(screen.getByTestId("bill-bell-count")).toHaveAttribute("data-tone", "rose");
    fireEvent.click(screen.getByTestId("bill-bell"));
    expect(screen.getByTestId("bill-popover-status")).toHaveTextContent("Active (0d advance)");
    const [overdue, today] = screen.getAllByTestId("bill-reminder");
    expect(overdue).toHaveAttribute("data-tone", "rose");
    expect(within(overdue).getByTestId("bill-reminder-badge")).toHaveTextContent("OVERDUE (4d)");
    expect(within(overdue).getByTestId("bill-reminder-details")).toHaveTextContent("2026-02-10Dollars");
    expect(within(overdue).getByTestId("bill-reminder-amount")).toHaveTextContent("$40.00");
    expect(today).toHaveAttribute("data-tone", "purple");
    expect(within(today).getByTestId("bill-reminder-details")).toHaveTextContent(/^2026-02-10$/);
    expect(within(today).getByTestId("bill-reminder-amount")).toHaveTextContent("₹2,500.00");
  });

  it("counts in purple when none is overdue", () => {
    show([reminder(1, 1)]);
    expect(screen.getByTestId("bill-bell-count")).toHaveAttribute("data-tone", "purple");
  });

  it("pays one bill at a time, disabling only its card's button, and re-loads the reminders", async () => {
    show([reminder(1, 0), reminder(2, 1)]);
    fireEvent.click(screen.getByTestId("bill-bell"));
    bridge.hold("mark_bill_paid");
    fireEvent.click(screen.getAllByTestId("bill-reminder-pay")[1]);
    await settle();
    expect(screen.getAllByTestId("bill-reminder-pay").map((b) => (b as HTMLButtonElement).disabled)).toEqual([false, true]);
    bridge.release();
    await settle();
    expect(bridge.calls.filter((c) => c.cmd === "mark_bill_paid").map((c) => c.args)).toEqual([{ id: 2 }]);
    expect(bridge.commands()).toContain("check_and_send_due_reminders");
    // Still open: the press on "Mark Paid" does not count as one outside.
    expect(screen.getByTestId("bill-popover")).toBeInTheDocument();
  });

  it("refreshes on demand, spinning until the check settles even when it fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    show([reminder(1, 0)], {
      check_and_send_due_reminders: () => {
        throw "database is locked";
      },
    });
    fireEvent.click(screen.getByTestId("bill-bell"));
    bridge.hold("check_and_send_due_reminders");
    fireEvent.click(screen.getByTestId("bill-popover-refresh"));
    await settle();
    expect(screen.getByTestId("bill-popover-refresh")).toBeDisabled();
    bridge.release();
    await settle();
    expect(screen.getByTestId("bill-popover-refresh")).not.toBeDisabled();
    expect(useAppStore.getState().billReminders).toHaveLength(1);
  });

  it("takes the keyboard when opened, and lets the page take the focus while it stays open", () => {
    show([reminder(1, 0)]);
    fireEvent.click(screen.getByTestId("bill-bell"));
    expect(screen.getByTestId("bill-popover")).toContainElement(document.activeElement as HTMLElement);
    // A page focusing its own field: a pop-over, unlike a dialog, does not take the focus back.
    screen.getByLabelText("Page field").focus();
    expect(screen.getByLabelText("Page field")).toHaveFocus();
    expect(screen.getByTestId("bill-popover")).toBeInTheDocument();
  });

  it("closes on a press outside and on its page links, which open the page", () => {
    show([reminder(1, 0)]);
    fireEvent.click(screen.getByTestId("bill-bell"));
    fireEvent.mouseDown(screen.getByTestId("bill-popover"));
    expect(screen.getByTestId("bill-popover")).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByTestId("outside"));
    expect(screen.queryByTestId("bill-popover")).toBeNull();

    for (const [link, page] of [["bill-reminder-view", "bills"], ["bill-popover-manage", "bills"], ["bill-popover-settings", "settings"], ["bill-popover-configure", "settings"]]) {
      useAppStore.setState({ activeTab: "dashboard" });
      fireEvent.click(screen.getByTestId("bill-bell"));
      fireEvent.click(screen.getByTestId(link));
      expect(useAppStore.getState().activeTab).toBe(page);
      expect(screen.queryByTestId("bill-popover")).toBeNull();
    }
  });
});
