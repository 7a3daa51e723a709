import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { PRIVACY_MASK, todayIso } from "../format";
import { useAppStore, type AppStore, type BillItem, type NetWorthSummary, type Transaction } from "../store";
import type { FieldName } from "../store/fields";
import { makeTransaction } from "../test/records";
import { resetStore, settingsWith } from "../test/testStore";
import { DashboardPage } from "./DashboardPage";
import { billsDueWithin } from "./UpcomingBillsCard";

const LOADS = [
  "loadAccounts", "loadTransactions", "loadMonthSummary", "loadGoals", "loadBills", "loadNetWorthSummary",
  "loadNetWorthHistory", "checkAndSnapshotNetWorth",
] as const;

function renderDashboard(state: Partial<AppStore> = {}) {
  const stubs = Object.fromEntries(LOADS.map((name) => [name, vi.fn(async () => {})]));
  resetStore({ settings: settingsWith({ base_currency: "INR" }), isUnlocked: true, isLoading: false, ...stubs, ...state });
  render(<DashboardPage />);
  return stubs;
}

const bill = (id: number, due_date: string, over: Partial<BillItem> = {}): BillItem =>
  ({ id, name: `Bill ${id}`, amount: 100, due_date, is_paid: 0, is_overdue: false, account_name: null, ...over }) as BillItem;
const daysFromNow = (days: number) => {
  const now = new Date();
  return todayIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));
};

beforeEach(() => localStorage.clear());

describe("dashboard", () => {
  it("starts its eight loads once on mount, the history limited to 30 snapshots", () => {
    const stubs = renderDashboard();
    for (const name of LOADS) expect(stubs[name]).toHaveBeenCalledTimes(1);
    expect(stubs.loadAccounts).toHaveBeenCalledWith(false);
    expect(stubs.loadNetWorthHistory).toHaveBeenCalledWith(30);
  });

  it("right after a start-up asks again only for the short history, not what the start-up read", () => {
    const stubs = renderDashboard({ takeStartupLoads: () => true });
    for (const name of LOADS) expect(stubs[name]).toHaveBeenCalledTimes(name === "loadNetWorthHistory" ? 1 : 0);
    expect(stubs.loadNetWorthHistory).toHaveBeenCalledWith(30);
  });

  it("lists unpaid bills due within 30 calendar days, overdue ones first", () => {
    const bills = [bill(1, "2020-01-01", { is_overdue: true }), bill(2, daysFromNow(30)), bill(3, daysFromNow(31)), bill(4, daysFromNow(3), { is_paid: 1 })];
    expect(billsDueWithin(bills).map((b) => b.id)).toEqual([1, 2]);
    renderDashboard({ bills });
    const card = within(screen.getByTestId("upcoming-bills"));
    expect(card.getByText("Overdue")).toBeInTheDocument();
    expect(card.getByText("View all (3) →")).toBeInTheDocument();
  });

  it("masks every amount in privacy mode and keeps counts visible", () => {
    const summary = { net_worth: 1000, total_accounts: 1500, total_investments: 0, total_debts: 500, total_bank: 1500, total_cash: 0 } as NetWorthSummary;
    const txn = { id: 1, type: "transfer", account_name: "Main", account_currency: "USD", amount: 20, txn_date: "2024-03-05", note: null, transfer_to_account_name: null } as Transaction;
    renderDashboard({ isPrivacyMode: true, netWorthSummary: summary, transactions: [txn] });
    expect(screen.getByTestId("net-worth-value")).toHaveTextContent(PRIVACY_MASK);
    expect(screen.getByTestId("net-worth-debts")).toHaveTextContent(`-${PRIVACY_MASK}`);
    expect(screen.getByTestId("net-worth-trend-heading")).toHaveTextContent("Net Worth Trend (1 day)");
    const recent = within(screen.getByTestId("recent-transactions"));
    expect(recent.getByText("Transfer to Account")).toBeInTheDocument();
    expect(recent.getByText(`⇄ ${PRIVACY_MASK}`)).toBeInTheDocument();
    expect(screen.getByTestId("dashboard-privacy-toggle")).toHaveTextContent("Masked");
    fireEvent.click(screen.getByTestId("dashboard-privacy-toggle"));
    expect(screen.getByTestId("net-worth-value")).toHaveTextContent("₹1,000.00");
  });

  describe("while collections are on their way", () => {
    // What the store may hold meanwhile: rows of a list that is not whole, and a summary of another day.
    const partial = [makeTransaction(41, { note: "from part of the list" })];
    const early = [5, 4, 3, 2, 1].map((id) => makeTransaction(id, { note: `latest ${id}` }));
    const summary = { net_worth: 1234, total_accounts: 1234, total_investments: 0, total_debts: 0 } as NetWorthSummary;

    it.each([
      { name: "recent rows wait for the small read", arriving: ["transactions"], recentTransactions: null, busy: true, notes: [] },
      { name: "recent rows come from the small read", arriving: ["transactions"], recentTransactions: early, busy: false, notes: early.map((t) => t.note) },
      { name: "recent rows come from the list once it is in", arriving: [], recentTransactions: early, busy: false, notes: ["from part of the list"] },
    ])("$name", ({ arriving, recentTransactions, busy, notes }) => {
      renderDashboard({ collectionsArriving: arriving as FieldName[], transactions: partial, recentTransactions });
      const card = screen.getByTestId("recent-transactions");
      expect(card.getAttribute("aria-busy") === "true").toBe(busy);
      expect(within(card).queryByText("Loading recent transactions...") !== null).toBe(busy);
      const shown = within(card).queryAllByRole("listitem").map((row) => row.textContent ?? "");
      expect(shown.length).toBe(notes.length);
      notes.forEach((note, i) => expect(shown[i]).toContain(note));
    });

    it("a card shows its loading state, not a figure, until its collection is in", () => {
      renderDashboard({ collectionsArriving: ["netWorthSummary"], netWorthSummary: summary });
      expect(screen.queryByTestId("net-worth-value")).toBeNull();
      expect(screen.getByTestId("month-income")).toBeInTheDocument(); // the month summary is in
      act(() => useAppStore.setState({ collectionsArriving: [] }));
      expect(screen.getByTestId("net-worth-value")).toHaveTextContent("₹1,234.00");
    });
  });
});
