// What the dashboard's smaller cards show of the store's records, and where their links and buttons lead.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, within } from "@testing-library/react";
import { setDateFormat } from "../format";
import { useAppStore, type AppStore, type BillItem, type MonthSummary } from "../store";
import { flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { makeAccount, makeTransaction } from "../test/records";
import { makeGoal } from "../pages/Goals/testData";
import { makeRule } from "../pages/RecurringRules/testRules";
import { bill, daysFromNow, renderDashboardWith } from "./testDashboard";

const LOADS = [
  "loadAccounts", "loadTransactions", "loadMonthSummary", "loadGoals", "loadBills", "loadNetWorthSummary",
  "loadNetWorthHistory", "checkAndSnapshotNetWorth", "checkDueReminders", "loadBudgets",
] as const;

let bridge: FakeBridge;

const renderDashboard = (state: Partial<AppStore> = {}) => renderDashboardWith(LOADS, state);
const summary = (total_income: number, total_expense: number) =>
  ({ month: "2026-12", total_income, total_expense, net_cashflow: total_income - total_expense, pending_count: 0, pending_expense_total: 0 }) as MonthSummary;
const card = (testId: string) => within(screen.getByTestId(testId));
const rowsOf = (testId: string) => card(testId).queryAllByRole("listitem").map((row) => row.textContent);

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge({});
});
afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

describe("the month tiles", () => {
  it.each([
    ["a surplus", 1000, 400, "+₹1,000.00", "-₹400.00", "+₹600.00", "Surplus this month"],
    ["an even month", 250, 250, "+₹250.00", "-₹250.00", "+₹0.00", "Surplus this month"],
    ["a deficit", 100, 150.5, "+₹100.00", "-₹150.50", "-₹50.50", "Deficit this month"],
  ])("show %s with its sign and caption", (_what, income, expense, incomeText, expenseText, net, caption) => {
    renderDashboard({ monthSummary: summary(income, expense) });
    expect(screen.getByTestId("month-income")).toHaveTextContent(`This Month Income${incomeText}Confirmed credits only`);
    expect(screen.getByTestId("month-expense")).toHaveTextContent(`This Month Expense${expenseText}Confirmed debits only`);
    expect(screen.getByTestId("month-net")).toHaveTextContent(`Net Cash Flow${net}${caption}`);
  });
});

describe("the goals card", () => {
  it("shows the first three goals with their progress, a reached one as a milestone, and links to the page", () => {
    const goals = [
      makeGoal(1, { name: "Car", current_amount: 250, remaining_amount: 750, percentage: 25.5, target_date: "2027-06-30" }),
      makeGoal(2, { name: "Phone", current_amount: 1000, remaining_amount: 0, percentage: 100 }),
      makeGoal(3, { name: "Trip", is_reached: 1, current_amount: 500, remaining_amount: 500, percentage: 50 }),
      makeGoal(4, { name: "House" }),
    ];
    renderDashboard({ goals });
    expect(rowsOf("goals-card")).toEqual([
      "Car₹250.00 / ₹1,000.00 (26%)₹750.00 remainingTarget: 2027-06-30",
      "Phone₹1,000.00 / ₹1,000.00 (100%)🎉 Milestone reached!",
      "Trip₹500.00 / ₹1,000.00 (50%)🎉 Milestone reached!",
    ]);
    fireEvent.click(card("goals-card").getByText("View all (4) →"));
    expect(useAppStore.getState().activeTab).toBe("goals");
  });

  it("offers to set a target when there is no goal", () => {
    renderDashboard({ goals: [] });
    expect(card("goals-card").getByText("No financial goals created yet.")).toBeInTheDocument();
    fireEvent.click(card("goals-card").getByText("Set a savings target →"));
    expect(useAppStore.getState().activeTab).toBe("goals");
  });
});

describe("the active accounts card", () => {
  it("shows each account not archived with its type and balances in its own currency", () => {
    const accounts = [
      makeAccount(1, { name: "Visa", type: "credit_card", currency: "USD", current_balance: -120.5, opening_balance: 10 }),
      makeAccount(2, { name: "Old bank", is_archived: 1 }),
      makeAccount(3, { name: "Wallet", type: "cash", current_balance: 1500, opening_balance: 200 }),
    ];
    renderDashboard({ accounts });
    expect(screen.queryByTestId("account-tile-2")).toBeNull();
    expect(screen.getByTestId("account-tile-1")).toHaveTextContent(/^Visacredit cardCurrent Balance-\$120\.50Open: \$10\.00$/);
    expect(screen.getByTestId("account-tile-3")).toHaveTextContent(/^WalletcashCurrent Balance₹1,500\.00Open: ₹200\.00$/);
    fireEvent.click(card("active-accounts").getByText("Manage all"));
    expect(useAppStore.getState().activeTab).toBe("accounts");
  });

  it("tells when every account is archived", () => {
    renderDashboard({ accounts: [makeAccount(2, { is_archived: 1 })] });
    expect(card("active-accounts").getByText("No active accounts yet")).toBeInTheDocument();
  });
});

describe("the upcoming bills card", () => {
  it("shows at most three bills due, with the date in the user's format and the account", () => {
    setDateFormat("DD/MM/YYYY");
    const due = daysFromNow(2);
    const [y, m, d] = due.split("-");
    const bills = [
      bill(1, due, { name: "Rent", amount: 15000, account_name: "HDFC" }),
      bill(2, daysFromNow(3)),
      bill(3, daysFromNow(4)),
      bill(4, daysFromNow(5)),
      bill(5, daysFromNow(40)),
    ];
    renderDashboard({ bills });
    expect(screen.getByTestId("bill-row-1")).toHaveTextContent(`RentDue: ${d}/${m}/${y}• HDFC₹15,000.00Pay`);
    expect(screen.getByTestId("bill-row-2")).not.toHaveTextContent("•");
    expect(screen.queryByTestId("bill-row-4")).toBeNull();
    expect(card("upcoming-bills").getByText("View all (5) →")).toBeInTheDocument();
    fireEvent.click(card("upcoming-bills").getByText("View all (5) →"));
    expect(useAppStore.getState().activeTab).toBe("bills");
  });

  it("pays the bill of its own row, and alerts a refused payment", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    bridge = installFakeBridge({ mark_bill_paid: makeTransaction(70) });
    renderDashboard({ bills: [bill(1, daysFromNow(1)), bill(2, daysFromNow(2))] });
    await act(async () => {
      fireEvent.click(within(screen.getByTestId("bill-row-2")).getByText("Pay"));
      await flush();
    });
    expect(bridge.calls.filter((c) => c.cmd === "mark_bill_paid").map((c) => c.args)).toEqual([{ id: 2 }]);
    expect(alert).not.toHaveBeenCalled();
    expect(within(screen.getByTestId("bill-row-2")).getByText("Pay")).toBeEnabled();

    installFakeBridge({ mark_bill_paid: () => { throw "Failed to pay bill: database is locked"; } });
    await act(async () => {
      fireEvent.click(within(screen.getByTestId("bill-row-1")).getByText("Pay"));
      await flush();
    });
    expect(alert).toHaveBeenCalledWith("Failed to pay bill: database is locked");
  });

  it("tells when nothing is due in the next 30 days", () => {
    renderDashboard({ bills: [bill(1, daysFromNow(31)), bill(2, daysFromNow(1), { is_paid: 1 })] });
    expect(card("upcoming-bills").getByText("No bills due in the next 30 days.")).toBeInTheDocument();
    expect(card("upcoming-bills").getByText("View all (1) →")).toBeInTheDocument();
    fireEvent.click(card("upcoming-bills").getByText("Manage bills →"));
    expect(useAppStore.getState().activeTab).toBe("bills");
  });
});

describe("the recent transactions card", () => {
  it("shows the five latest with their title, account, date, note and signed amount", () => {
    setDateFormat("DD/MM/YYYY");
    const transactions = [
      makeTransaction(1, { type: "income", category_name: "Salary", amount: 50000, txn_date: "2026-12-01", note: "December" }),
      makeTransaction(2, { type: "expense", category_name: null, account_name: "Card", account_currency: "USD", amount: 12.5, txn_date: "2026-11-30" }),
      makeTransaction(3, { type: "transfer", transfer_to_account_name: "Savings", amount: 300, txn_date: "2026-11-29" }),
      makeTransaction(4, { category_name: "Food" }),
      makeTransaction(5, { category_name: "Fuel" }),
      makeTransaction(6, { category_name: "Sixth" }),
    ];
    renderDashboard({ transactions });
    const rows = rowsOf("recent-transactions");
    expect(rows.slice(0, 3)).toEqual([
      "SalaryAccount 1• 01/12/2026• December+₹50,000.00",
      "UncategorizedCard• 30/11/2026-$12.50",
      "Transfer to SavingsAccount 1• 29/11/2026⇄ ₹300.00",
    ]);
    expect(rows).toHaveLength(5);
    fireEvent.click(card("recent-transactions").getByText("View all transactions →"));
    expect(useAppStore.getState().activeTab).toBe("transactions");
  });

  it("tells when there is none", () => {
    renderDashboard({ transactions: [] });
    expect(card("recent-transactions").getByText("No recent transactions recorded yet.")).toBeInTheDocument();
  });
});

describe("the balance tiles and the net worth card", () => {
  const netWorth = { net_worth: 2500, total_accounts: 2000.1, total_investments: 1000.2, total_debts: 500.3, total_bank: 1800, total_cash: 200.1 };

  it("count the active accounts of each kind, and each tile opens its page", () => {
    const accounts = [
      makeAccount(1), makeAccount(2), makeAccount(3, { is_archived: 1 }),
      makeAccount(4, { type: "cash" }), makeAccount(5, { type: "investment" }),
    ];
    renderDashboard({ accounts, netWorthSummary: netWorth as AppStore["netWorthSummary"] });
    expect(screen.getByTestId("tile-bank")).toHaveTextContent(/^Bank Accounts₹1,800\.002 account\(s\)$/);
    expect(screen.getByTestId("tile-cash")).toHaveTextContent(/^Cash Wallet₹200\.101 wallet\(s\)$/);
    expect(screen.getByTestId("tile-investments")).toHaveTextContent(/^Investments₹1,000\.20Holdings portfolio value$/);
    expect(screen.getByTestId("tile-debts")).toHaveTextContent(/^Debts & Liabilities₹500\.30Total active debt$/);
    expect(screen.getByTestId("net-worth-assets")).toHaveTextContent(/^₹3,000\.30$/);
    expect(screen.getByTestId("net-worth-debts")).toHaveTextContent(/^-₹500\.30$/);
    expect(screen.getByTestId("net-worth-card")).toHaveTextContent("Total Net Worth (INR)");
    for (const [tile, page] of [["tile-bank", "accounts"], ["tile-investments", "investments"], ["tile-debts", "debts"], ["tile-cash", "accounts"]]) {
      act(() => useAppStore.setState({ activeTab: "dashboard" }));
      fireEvent.click(screen.getByTestId(tile));
      expect(useAppStore.getState().activeTab).toBe(page);
    }
  });

  it.each([
    [0, false],
    [1, true],
  ])("show the pending banner for %i pending transaction(s): %s", (pending_count, shown) => {
    renderDashboard({ monthSummary: { ...summary(100, 40), pending_count, pending_expense_total: 75.5 } });
    expect(screen.queryByTestId("pending-banner") !== null).toBe(shown);
    if (!shown) return;
    expect(screen.getByTestId("pending-banner")).toHaveTextContent(
      "You have 1 pending transaction(s) totaling ₹75.50. These affect your balance but are excluded from confirmed monthly reports.",
    );
    fireEvent.click(within(screen.getByTestId("pending-banner")).getByText("Review"));
    expect(useAppStore.getState().activeTab).toBe("transactions");
  });
});

describe("the cashflow card", () => {
  const wallet = [makeAccount(1, { current_balance: 1000 })];

  it.each([
    ["nothing scheduled", [] as BillItem[], "Surplus Runway", "-₹0.00", "₹1,000.00", "Net Surplus", "0 scheduled cash events in the next 30 days"],
    ["a small bill", [bill(1, daysFromNow(3), { amount: 100 })], "Mild Outflow", "-₹100.00", "₹900.00", "Net Deficit", "1 scheduled cash event in the next 30 days"],
    ["bills beyond the funds", [bill(1, daysFromNow(3), { amount: 600 }), bill(2, daysFromNow(4), { amount: 600 })], "Deficit Warning", "-₹1,200.00", "-₹200.00", "Net Deficit", "2 scheduled cash events in the next 30 days"],
  ])("with %s gives its verdict and forecast", (_what, bills, verdict, outflows, forecast, caption, count) => {
    renderDashboard({ accounts: wallet, bills });
    expect(screen.getByTestId("cashflow-verdict")).toHaveTextContent(verdict);
    expect(screen.getByTestId("cashflow-inflows")).toHaveTextContent("Est. Inflows+₹0.00Next 30 days");
    expect(screen.getByTestId("cashflow-outflows")).toHaveTextContent(`Est. Outflows${outflows}Bills & recurring`);
    expect(screen.getByTestId("cashflow-forecast")).toHaveTextContent(`Day 30 Forecast${forecast}${caption}`);
    expect(screen.getByTestId("cashflow-toggle")).toHaveTextContent(count);
  });

  it("lists the scheduled events only once opened, with their source, date and amount", () => {
    setDateFormat("DD/MM/YYYY");
    const due = daysFromNow(3);
    const [y, m, d] = due.split("-");
    renderDashboard({ accounts: wallet, bills: [bill(1, due, { name: "Rent", amount: 100 })] });
    expect(screen.queryByTestId("cashflow-events")).toBeNull();
    fireEvent.click(screen.getByTestId("cashflow-toggle"));
    expect(screen.getByTestId("cashflow-toggle")).toHaveAttribute("aria-expanded", "true");
    expect(within(screen.getByTestId("cashflow-events")).getAllByRole("listitem").map((li) => li.textContent)).toEqual([
      `RentBill${d}/${m}/${y}-₹100.00`,
    ]);
    fireEvent.click(screen.getByTestId("cashflow-toggle"));
    expect(screen.queryByTestId("cashflow-events")).toBeNull();
  });

  it("says so when nothing is scheduled", () => {
    renderDashboard({ accounts: wallet, bills: [] });
    fireEvent.click(screen.getByTestId("cashflow-toggle"));
    expect(screen.getByTestId("cashflow-events")).toHaveTextContent("No recurring rules or upcoming bills found for the next 30 days.");
  });
});

describe("a bill and a rule of an archived account", () => {
  it("keep the account's currency: the bill shows in dollars, and the projection converts both", () => {
    const usd = { account_id: 9, account_currency: "USD" };
    renderDashboard({
      accounts: [makeAccount(1, { current_balance: 20000 })],
      bills: [bill(1, daysFromNow(3), { name: "Netflix", amount: 50, account_name: "Dollar Bank", ...usd })],
      recurringRules: [makeRule(1, { amount: 100, next_due_date: daysFromNow(2), ...usd })],
      exchangeRates: [{ id: 1, from_currency: "USD", to_currency: "INR", rate: 86.5, updated_at: "" }],
    });
    expect(screen.getByTestId("bill-row-1")).toHaveTextContent("• Dollar Bank$50.00Pay");
    expect(screen.getByTestId("cashflow-outflows")).toHaveTextContent("Est. Outflows-₹12,975.00Bills & recurring");
    expect(screen.getByTestId("cashflow-forecast")).toHaveTextContent("Day 30 Forecast₹7,025.00");
  });
});

describe("the financial health card", () => {
  it("writes its figures grouped as the program writes figures", () => {
    renderDashboard({
      accounts: [makeAccount(1, { current_balance: 1_110_390 })],
      monthSummary: summary(1_000, 100),
    });
    expect(screen.getByTestId("health-cash-runway")).toHaveTextContent("11,103.9 Mo");
    expect(screen.getByTestId("health-savings-rate")).toHaveTextContent("90.0%");
  });
});
