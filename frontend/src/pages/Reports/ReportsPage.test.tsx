import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { CategorySpendingReportItem, NetWorthSnapshotItem } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount } from "../../test/records";
import { resetStore } from "../../test/testStore";
import { ReportsPage } from "./ReportsPage";
import { stubSizedBoxes } from "../../test/sizedBoxes";


const spent = (name: string, total: number, percentage: number): CategorySpendingReportItem => ({
  category_id: null, category_name: name, icon: null, color: null, total_spent: total, percentage, transaction_count: 2,
});
const snapshot = (id: number, date: string): NetWorthSnapshotItem => ({
  id, snapshot_date: date, total_accounts: 1000, total_investments: 500, total_debts: 200, net_worth: 1300,
});

let bridge: FakeBridge;

function install(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({
    get_category_spending_report: [spent("Food", 425, 42.5), spent("Rent", 575, 57.5)],
    get_income_expense_trend: [{ period: "2026-03", income: 1000, expense: 1250, net: -250 }],
    get_net_worth_history: [],
    get_net_worth_summary: null,
    save_export_file: ({ fileName }: Record<string, unknown>) => `/home/me/Downloads/${String(fileName)}`,
    ...handlers,
  });
}

const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());
const click = (testId: string) => fireEvent.click(screen.getByTestId(testId));

/** A reply the test hands out when it chooses. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function renderPage() {
  render(<ReportsPage />);
  await settle();
}

beforeEach(() => {
  // Only the clock is frozen; the promise and timer machinery the tests wait on stays real.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 2, 15, 12, 0));
  localStorage.clear();
  install();
  resetStore();
  useAppStore.setState({
    settings: { ...TEST_SETTINGS, base_currency: "USD" },
    accounts: [makeAccount(4, { name: "Savings" }), makeAccount(5, { name: "Card" })],
  });
});

afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the spending and trend tabs", () => {
  it("opens on this month's spending for all accounts and re-loads for the chosen account", async () => {
    await renderPage();
    expect(calls("get_category_spending_report")).toEqual([
      { filter: { start_date: "2026-03-01", end_date: "2026-03-31", account_id: null } },
    ]);
    expect(screen.getByTestId("spending-top")).toHaveTextContent("Food (42.5%)");
    expect(screen.getByTestId("spending-count")).toHaveTextContent("2");
    expect(screen.getByTestId("spending-total")).toHaveTextContent("$1,000.00");
    expect(screen.getByRole("option", { name: "Savings (INR)" })).toBeInTheDocument();

    fireEvent.change(screen.getByTestId("reports-account"), { target: { value: "5" } });
    await settle();
    fireEvent.change(screen.getByTestId("reports-account"), { target: { value: "all" } });
    await settle();
    expect(calls("get_category_spending_report").slice(1).map((args) => (args.filter as { account_id: unknown }).account_id)).toEqual([5, null]);
  });

  it("custom with empty inputs sends no dates; a start date alone bounds only the start", async () => {
    await renderPage();
    click("reports-range-custom");
    await settle();
    fireEvent.change(screen.getByTestId("reports-custom-start"), { target: { value: "2025-06-01" } });
    await settle();
    expect(calls("get_category_spending_report").slice(1)).toEqual([
      { filter: { start_date: null, end_date: null, account_id: null } },
      { filter: { start_date: "2025-06-01", end_date: null, account_id: null } },
    ]);
  });

  it("shows only the newest answer when an older one arrives later", async () => {
    const older = deferred<CategorySpendingReportItem[]>();
    const newer = deferred<CategorySpendingReportItem[]>();
    const replies = [older, newer];
    install({ get_category_spending_report: () => replies.shift()!.promise });
    await renderPage();
    click("reports-range-last_month");
    await settle();
    newer.resolve([spent("Travel", 90, 100)]);
    await settle();
    older.resolve([spent("Stale", 10, 100)]);
    await settle();
    expect(screen.getByTestId("spending-top")).toHaveTextContent("Travel (100.0%)");
    expect(screen.queryByTestId("report-loading")).not.toBeInTheDocument();
  });

  it("keeps the rows it had when a load fails, and logs the failure", async () => {
    let fail = false;
    install({
      get_category_spending_report: () => {
        if (fail) throw "database is locked";
        return [spent("Food", 425, 100)];
      },
    });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await renderPage();
    fail = true;
    click("reports-range-this_year");
    await settle();
    expect(log).toHaveBeenCalledWith("Failed to load report data:", expect.objectContaining({ message: "database is locked" }));
    expect(screen.getByTestId("spending-top")).toHaveTextContent("Food (100.0%)");
  });

  it("exports the spending rows under the range's name, and the trend with its negative net", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    await renderPage();
    expect(screen.getByTestId("reports-export")).toHaveTextContent("Export Spending CSV");
    click("reports-export");
    await settle();
    expect(calls("save_export_file")[0]).toEqual({
      fileName: "spending_report_this_month_2026-03-15.csv",
      contents: '"Category","Kind","Total Spent (USD)","Percentage (%)","Transaction Count"\n"Food","expense","425.00","42.50",2\n"Rent","expense","575.00","57.50",2',
    });
    expect(alert).toHaveBeenCalledWith("Exported to:\n/home/me/Downloads/spending_report_this_month_2026-03-15.csv");

    click("reports-tab-income_expense");
    await settle();
    expect(screen.getByTestId("trend-row-net").textContent).toBe("-$250.00");
    expect(screen.getByTestId("trend-savings-rate")).toHaveTextContent("-25.0%");
    click("reports-export");
    await settle();
    expect(calls("save_export_file")[1].fileName).toBe("income_expense_trend_2026-03-15.csv");
  });

  it("offers no export when the tab has no rows", async () => {
    install({ get_category_spending_report: [] });
    await renderPage();
    expect(screen.getByText("No Expense Transactions Found")).toBeInTheDocument();
    expect(screen.getByTestId("spending-top")).toHaveTextContent("—");
    expect(screen.queryByTestId("reports-export")).not.toBeInTheDocument();
  });
});

describe("the charts' value axes", () => {
  afterEach(() => vi.unstubAllGlobals());

  // Every chart's box at 640 × 288, a legend laid out below a chart at the height of its one line.
  function layOut() {
    stubSizedBoxes(640, 288);
    const ChartBoxes = globalThis.ResizeObserver;
    vi.stubGlobal(
      "ResizeObserver",
      class extends ChartBoxes {
        constructor(private readonly heard: ResizeObserverCallback) {
          super(heard);
        }
        observe(target: Element) {
          if (!target.classList.contains("recharts-legend-wrapper")) return super.observe(target);
          setTimeout(() => this.heard([{ target, contentRect: { width: 630, height: 24 } } as ResizeObserverEntry], this));
        }
      },
    );
  }

  it.each([
    ["the trend", "reports-tab-income_expense"],
    ["the net worth", "reports-tab-net_worth"],
  ])("write %s in the base currency of the settings", async (_, tab) => {
    layOut();
    install({ get_net_worth_history: [snapshot(1, "2026-03-01"), { ...snapshot(2, "2026-03-15"), net_worth: 4200 }] });
    await renderPage();
    click(tab);
    await settle();
    await waitFor(() => expect(document.querySelectorAll(".recharts-yAxis-tick-labels text").length).toBeGreaterThan(1));
    const ticks = [...document.querySelectorAll(".recharts-yAxis-tick-labels text")].map((tick) => tick.textContent);
    expect(ticks.every((text) => text?.startsWith("$") || text?.startsWith("-$"))).toBe(true);
  });
});

describe("the net-worth and investment tabs", () => {
  it("loads as many snapshots as the range asks, and a snapshot then shows the whole history", async () => {
    const recording = deferred<null>();
    install({
      record_net_worth_snapshot: () => recording.promise,
      get_net_worth_history: ({ limitDays }: Record<string, unknown>) =>
        limitDays === null ? [snapshot(1, "2026-03-01"), snapshot(2, "2026-03-15")] : [],
    });
    await renderPage();
    click("reports-tab-net_worth");
    await settle();
    click("reports-range-last_90_days");
    await settle();
    click("reports-range-all_time");
    await settle();
    expect(calls("get_net_worth_history")).toEqual([{ limitDays: 365 }, { limitDays: 90 }, { limitDays: 365 }]);
    expect(screen.getByText("No Historical Snapshots Available")).toBeInTheDocument();
    expect(screen.queryByTestId("reports-account")).not.toBeInTheDocument();

    click("net-worth-first-snapshot");
    await settle();
    expect(screen.getByTestId("net-worth-snapshot")).toBeDisabled();
    recording.resolve(null);
    await settle();
    expect(calls("record_net_worth_snapshot")).toEqual([{ snapshotDate: null }]);
    expect(calls("get_net_worth_history").slice(3).every((args) => args.limitDays === null)).toBe(true);
    expect(screen.getAllByTestId("net-worth-row")).toHaveLength(2);
    expect(screen.getByTestId("net-worth-snapshot")).not.toBeDisabled();
    expect(screen.getByTestId("reports-export")).toHaveTextContent("Export Net Worth CSV");
  });

  it("logs a failed snapshot and keeps the table", async () => {
    install({
      get_net_worth_history: [snapshot(1, "2026-03-01")],
      record_net_worth_snapshot: () => {
        throw "disk I/O error";
      },
    });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await renderPage();
    click("reports-tab-net_worth");
    await settle();
    click("net-worth-snapshot");
    await settle();
    expect(log).toHaveBeenCalledWith("Failed to take snapshot:", expect.objectContaining({ message: "disk I/O error" }));
    expect(screen.getAllByTestId("net-worth-row")).toHaveLength(1);
  });

  it("an empty performance report shows its message and still exports the header", async () => {
    install({
      get_investment_performance_report: {
        total_cost_basis: 0, total_current_value: 0, total_unrealized_pnl: 0, total_pnl_percent: 0, holdings: [],
      },
    });
    vi.spyOn(window, "alert").mockImplementation(() => {});
    await renderPage();
    click("reports-tab-investments");
    await settle();
    expect(screen.queryByTestId("reports-filters")).not.toBeInTheDocument();
    expect(screen.getByText("No Investment Holdings Found")).toBeInTheDocument();
    click("reports-export");
    await settle();
    expect(calls("save_export_file")[0].fileName).toBe("investment_performance_2026-03-15.csv");
    expect(String(calls("save_export_file")[0].contents).split("\n")).toHaveLength(1);
  });

  it("a loss shows the arrow down, no plus and red", async () => {
    install({
      get_investment_performance_report: {
        total_cost_basis: 1000, total_current_value: 900, total_unrealized_pnl: -100, total_pnl_percent: -10,
        holdings: [
          {
            id: 1, symbol: "TCS", name: null, asset_type: "stock", account_name: "Broker", quantity: 0.125,
            avg_buy_price: 8000, last_price: 7200, currency: "INR", cost_basis_base: 1000, current_value_base: 900,
            unrealized_pnl_base: -100, pnl_percent: -10,
          },
        ],
      },
    });
    await renderPage();
    click("reports-tab-investments");
    await settle();
    expect(screen.getByTestId("performance-down")).toBeInTheDocument();
    expect(screen.getByTestId("performance-pnl")).toHaveTextContent(/^-\$100\.00$/);
    expect(screen.getByTestId("performance-pnl").textContent).not.toContain("+");
    expect(screen.getByTestId("performance-return")).toHaveTextContent("-10.00%");
    expect(screen.getByTestId("performance-row")).toHaveTextContent("0.125");
    // Prices in the holding's currency, the rest in the base currency, all as amounts are written.
    expect([...screen.getByTestId("performance-row").querySelectorAll("td")].slice(3).map((cell) => cell.textContent)).toEqual([
      "₹8,000.00", "₹7,200.00", "$1,000.00", "$900.00", "-$100.00", "-10.00%",
    ]);
  });
});

describe("the tables' figures", () => {
  const cells = (row: HTMLElement) => [...row.querySelectorAll("td")].map((cell) => cell.textContent);

  it("lists each category's count, total and share, and sums a trend that saved", async () => {
    install({
      get_category_spending_report: [{ ...spent("Food", 425.5, 42.55), transaction_count: 1234 }, spent("Rent", 575, 57.45)],
      get_income_expense_trend: [
        { period: "2026-02", income: 2000, expense: 1500, net: 500 },
        { period: "2026-03", income: 1000, expense: 1000, net: 0 },
      ],
    });
    await renderPage();
    expect(screen.getAllByTestId("spending-row").map(cells)).toEqual([
      ["Food", "1,234", "$425.50", "42.6%", ""],
      ["Rent", "2", "$575.00", "57.5%", ""],
    ]);
    expect(screen.getByTestId("spending-total")).toHaveTextContent(/^\$1,000\.50$/);

    click("reports-tab-income_expense");
    await settle();
    expect(screen.getByTestId("trend-income")).toHaveTextContent(/^\$3,000\.00$/);
    expect(screen.getByTestId("trend-expense")).toHaveTextContent(/^\$2,500\.00$/);
    expect(screen.getByTestId("trend-net")).toHaveTextContent(/^\+\$500\.00$/);
    expect(screen.getByTestId("trend-savings-rate")).toHaveTextContent(/^16\.7%$/);
    expect(screen.getAllByTestId("trend-row").map(cells)).toEqual([
      ["2026-02", "+$2,000.00", "-$1,500.00", "+$500.00"],
      ["2026-03", "+$1,000.00", "-$1,000.00", "+$0.00"],
    ]);
  });

  it("says when the trend has no rows, with a savings rate of zero", async () => {
    install({ get_income_expense_trend: [] });
    await renderPage();
    click("reports-tab-income_expense");
    await settle();
    expect(screen.getByText("No Transactions Recorded")).toBeInTheDocument();
    expect(screen.getByTestId("trend-savings-rate")).toHaveTextContent(/^0\.0%$/);
    expect(screen.queryByTestId("reports-export")).not.toBeInTheDocument();
  });

  it("writes a snapshot's date in the user's format and its four figures", async () => {
    setDateFormat("DD/MM/YYYY");
    install({ get_net_worth_history: [{ ...snapshot(1, "2026-03-01"), total_accounts: 1200.5, total_investments: 300, total_debts: 150.25, net_worth: 1350.25 }] });
    await renderPage();
    click("reports-tab-net_worth");
    await settle();
    expect(cells(screen.getByTestId("net-worth-row"))).toEqual([
      "01/03/2026", "$1,200.50", "$300.00", "$150.25", "$1,350.25",
    ]);
  });

  it("a gain shows the arrow up and a plus on every gaining figure", async () => {
    install({
      get_investment_performance_report: {
        total_cost_basis: 1000, total_current_value: 1125, total_unrealized_pnl: 125, total_pnl_percent: 12.5,
        holdings: [
          {
            id: 1, symbol: "INFY", name: null, asset_type: "stock", account_name: "Broker", quantity: 2,
            avg_buy_price: 500, last_price: 562.5, currency: "INR", cost_basis_base: 1000, current_value_base: 1125,
            unrealized_pnl_base: 125, pnl_percent: 12.5,
          },
        ],
      },
    });
    await renderPage();
    click("reports-tab-investments");
    await settle();
    expect(screen.getByTestId("performance-up")).toBeInTheDocument();
    expect(screen.getByTestId("performance-cost")).toHaveTextContent(/^\$1,000\.00$/);
    expect(screen.getByTestId("performance-value")).toHaveTextContent(/^\$1,125\.00$/);
    expect(screen.getByTestId("performance-pnl")).toHaveTextContent(/^\+\$125\.00$/);
    expect(screen.getByTestId("performance-return")).toHaveTextContent(/^\+12\.50%$/);
    expect(cells(screen.getByTestId("performance-row"))).toEqual([
      "INFYstock", "Broker", "2", "₹500.00", "₹562.50", "$1,000.00", "$1,125.00", "+$125.00", "+12.50%",
    ]);
  });
});
