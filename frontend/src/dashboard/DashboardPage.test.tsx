import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { PRIVACY_MASK, STORAGE_KEYS } from "../format";
import { AppRoot } from "../shell/AppRoot";
import {
  useAppStore,
  type AppStore,
  type ExchangeRateItem,
  type MonthSummary,
  type NetWorthSummary,
  type Transaction,
} from "../store";
import { COLLECTION_FIELDS } from "../store/collectionLoads";
import type { FieldName } from "../store/fields";
import { flush, installFakeBridge, removeFakeBridge } from "../test/fakeBridge";
import { makeAccount, makeTransaction } from "../test/records";
import { makeGoal } from "../pages/Goals/testData";
import { resetStore, settingsWith } from "../test/testStore";
import { DASHBOARD_CARDS } from "./DashboardPage";
import { bill, daysFromNow, renderDashboardWith } from "./testDashboard";
import { ShowCard } from "./dashboardCard";
import { billsDueWithin } from "./UpcomingBillsCard";

const LOADS = [
  "loadAccounts", "loadTransactions", "loadMonthSummary", "loadGoals", "loadBills", "loadNetWorthSummary",
  "loadNetWorthHistory", "checkAndSnapshotNetWorth",
] as const;

const renderDashboard = (state: Partial<AppStore> = {}) => renderDashboardWith(LOADS, state);

beforeEach(() => localStorage.clear());
afterEach(() => removeFakeBridge());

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

  it("writes the goals' amounts as every amount is written", () => {
    renderDashboard({ goals: [makeGoal(1, { target_amount: 500000, current_amount: 250000, percentage: 50, remaining_amount: 250000 })] });
    const card = within(screen.getByTestId("goals-card"));
    expect(card.getByText("₹2,50,000.00 / ₹5,00,000.00 (50%)")).toBeInTheDocument();
    expect(card.getByText("₹2,50,000.00 remaining")).toBeInTheDocument();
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

  describe("each card and what it reads", () => {
    type CardName = keyof typeof DASHBOARD_CARDS;
    // What shows of each card once it is drawn, and whether a loading card stands in its place meanwhile.
    const SHOWN: Record<CardName, { testId: string; loadingCard: boolean }> = {
      netWorth: { testId: "net-worth-card", loadingCard: true },
      monthTiles: { testId: "month-income", loadingCard: true },
      pendingBanner: { testId: "pending-banner", loadingCard: false },
      balanceTiles: { testId: "tile-bank", loadingCard: true },
      health: { testId: "health-card", loadingCard: true },
      cashflow: { testId: "cashflow-card", loadingCard: true },
      activeAccounts: { testId: "active-accounts", loadingCard: true },
      goals: { testId: "goals-card", loadingCard: true },
      upcomingBills: { testId: "upcoming-bills", loadingCard: true },
    };
    const CARDS = Object.keys(DASHBOARD_CARDS) as CardName[];
    const readsOf = (card: CardName): readonly FieldName[] => DASHBOARD_CARDS[card].reads;
    // Enough for every card to show something, the pending banner included.
    const FILLED: Partial<AppStore> = {
      accounts: [makeAccount(1)],
      monthSummary: { month: "2024-03", total_income: 100, total_expense: 40, net_cashflow: 60, pending_count: 1, pending_expense_total: 5 } as MonthSummary,
      netWorthSummary: { net_worth: 1000, total_accounts: 1000, total_bank: 1000, total_cash: 0, total_investments: 0, total_debts: 0 } as NetWorthSummary,
    };

    it.each(CARDS.flatMap((card) => readsOf(card).map((field) => ({ card, field }))))(
      "$card shows its loading state until $field is in",
      ({ card, field }) => {
        renderDashboard({ ...FILLED, collectionsArriving: [field] });
        const waiting = CARDS.filter((name) => readsOf(name).includes(field));
        expect(waiting).toContain(card);
        for (const name of CARDS) expect(screen.queryByTestId(SHOWN[name].testId) === null).toBe(waiting.includes(name));
        expect(screen.queryAllByTestId("card-loading")).toHaveLength(waiting.filter((name) => SHOWN[name].loadingCard).length);

        act(() => useAppStore.setState({ collectionsArriving: [] }));
        for (const name of CARDS) expect(screen.getByTestId(SHOWN[name].testId)).toBeInTheDocument();
        expect(screen.queryAllByTestId("card-loading")).toHaveLength(0);
      },
    );

    // Every read of a collection while a card is drawn is recorded: none may fall outside what it waits for.
    it.each(CARDS)("%s reads no collection it does not wait for", (card) => {
      resetStore({ settings: settingsWith({ base_currency: "INR" }), isLoading: false, ...FILLED });
      const state = useAppStore.getState();
      const read = new Set<FieldName>();
      const recording = { ...state };
      for (const field of COLLECTION_FIELDS) {
        Object.defineProperty(recording, field, {
          enumerable: true,
          get: () => {
            read.add(field);
            return state[field];
          },
        });
      }
      useAppStore.setState(recording, true);
      render(<ShowCard card={DASHBOARD_CARDS[card]} />);
      expect(screen.getByTestId(SHOWN[card].testId)).toBeInTheDocument();
      expect([...read].filter((field) => !readsOf(card).includes(field))).toEqual([]);
    });
  });
});

describe("figures made of other figures", () => {
  const rate = (from_currency: string, to_currency: string, value: number) =>
    ({ id: 1, from_currency, to_currency, rate: value, updated_at: "" }) as ExchangeRateItem;
  const figure = (testId: string) => Number((screen.getByTestId(testId).textContent ?? "").replace(/[^0-9.-]/g, ""));

  it("shows the current liquid funds as the sum of the bank and cash tiles", () => {
    // 5,255.73 dollars at 86.5 are 4,54,620.645 rupees, which the back end counts as 4,54,620.64.
    const accounts = [
      makeAccount(1, { currency: "USD", current_balance: 5255.73 }),
      makeAccount(2, { current_balance: 162149.75 }),
      makeAccount(3, { type: "cash", current_balance: 4400 }),
    ];
    const backEnd = {
      net_worth: 621170.39, total_accounts: 621170.39, total_bank: 616770.39, total_cash: 4400, total_investments: 0,
      total_other_accounts: 0, total_debts: 0, base_currency: "INR",
    } as NetWorthSummary;
    renderDashboard({ accounts, exchangeRates: [rate("USD", "INR", 86.5)], netWorthSummary: backEnd });
    expect(screen.getByTestId("cashflow-current-liquid")).toHaveTextContent("₹6,21,170.39");
    expect(screen.getByTestId("tile-bank")).toHaveTextContent("₹6,16,770.39");
    expect(screen.getByTestId("tile-cash")).toHaveTextContent("₹4,400.00");
    expect(figure("net-worth-value")).toBe(621170.39);
    // With nothing scheduled, the forecast is the current figure itself.
    expect(screen.getByTestId("cashflow-forecast")).toHaveTextContent("₹6,21,170.39");
  });

  it("rounds a negative converted half away from zero, as the back end does", () => {
    // -0.125 rupees: the back end counts -0.13, where rounding halves up would give -0.12.
    renderDashboard({ accounts: [makeAccount(1, { currency: "USD", current_balance: -0.05 })], exchangeRates: [rate("USD", "INR", 2.5)] });
    expect(screen.getByTestId("cashflow-current-liquid")).toHaveTextContent("-₹0.13");
  });
});

describe("after an unlock", () => {
  it("shows no recent rows of the earlier session until the new small read answers", async () => {
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    const before = [makeTransaction(9, { note: "before the lock" })];
    const after = [5, 4, 3, 2, 1].map((id) => makeTransaction(id, { note: `after ${id}` }));
    const bridge = installFakeBridge({ get_transactions: after, check_and_send_due_reminders: [] });
    bridge.hold("get_transactions", "get_transaction_changes");
    resetStore({
      settings: settingsWith({ has_pin: true, base_currency: "INR" }),
      isLoading: false,
      isUnlocked: false,
      // The earlier session's list and small read are still in the store.
      transactions: before,
      recentTransactions: before,
      // The real collection loads, which the test store otherwise stubs.
      loadAllCollections: useAppStore.getInitialState().loadAllCollections,
    });
    render(<AppRoot />);
    for (const digit of "123456") fireEvent.keyDown(window, { key: digit });
    await flush();

    const card = await screen.findByTestId("recent-transactions");
    expect(bridge.commands()).toContain("verify_pin");
    expect(card).toHaveAttribute("aria-busy", "true");
    expect(within(card).getByText("Loading recent transactions...")).toBeInTheDocument();
    expect(within(card).queryByText(/before the lock/)).toBeNull();

    bridge.release();
    await flush();
    const rows = within(screen.getByTestId("recent-transactions")).getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual(after.map((t) => expect.stringContaining(t.note ?? "")));
  });
});
