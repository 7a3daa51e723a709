import { describe, expect, it } from "vitest";
import { buildCsvText } from "../Transactions/exportFile";
import { netWorthCsv, performanceCsv, spendingCsv, trendCsv } from "./reportCsv";

const TODAY = "2026-12-16";
const text = (file: { rows: Parameters<typeof buildCsvText>[0] }) => buildCsvText(file.rows).split("\n");

describe("report exports", () => {
  it("spending: one line per category, amounts with two decimals", () => {
    const file = spendingCsv(
      [
        { category_id: 3, category_name: "Food", icon: null, color: null, total_spent: 1250.5, percentage: 62.5, transaction_count: 4 },
        { category_id: null, category_name: "Uncategorized", icon: null, color: null, total_spent: 750, percentage: 37.5, transaction_count: 1 },
      ],
      "last_month", "USD", TODAY,
    );
    expect(file.fileName).toBe("spending_report_last_month_2026-12-16.csv");
    expect(text(file)).toEqual([
      '"Category","Kind","Total Spent (USD)","Percentage (%)","Transaction Count"',
      '"Food","expense","1250.50","62.50",4',
      '"Uncategorized","expense","750.00","37.50",1',
    ]);
  });

  it("trend: a negative net keeps its sign", () => {
    const file = trendCsv([{ period: "2026-11", income: 1000, expense: 1250, net: -250 }], "INR", TODAY);
    expect(file.fileName).toBe("income_expense_trend_2026-12-16.csv");
    expect(text(file)).toEqual([
      '"Period","Total Income (INR)","Total Expense (INR)","Net Cashflow (INR)"',
      '"2026-11","1000.00","1250.00","-250.00"',
    ]);
  });

  it("net worth: the date as stored", () => {
    const file = netWorthCsv(
      [{ id: 1, snapshot_date: "2026-12-15", total_accounts: 749.5, total_investments: 1660.83, total_debts: 300, net_worth: 2110.33 }],
      "INR", TODAY,
    );
    expect(file.fileName).toBe("net_worth_history_2026-12-16.csv");
    expect(text(file)).toEqual([
      '"Date","Total Accounts (INR)","Total Investments (INR)","Total Debts (INR)","Net Worth (INR)"',
      '"2026-12-15","749.50","1660.83","300.00","2110.33"',
    ]);
  });

  it("performance: a missing name is empty, a quantity is not rounded, and no holdings leaves the header alone", () => {
    const holding = {
      id: 1, symbol: "BTC", name: null, asset_type: "crypto", account_name: "Exchange", quantity: 0.125,
      avg_buy_price: 30000, last_price: 40000.5, currency: "USD", cost_basis_base: 311250,
      current_value_base: 415005.19, unrealized_pnl_base: 103755.19, pnl_percent: 33.34,
    };
    const report = { total_cost_basis: 311250, total_current_value: 415005.19, total_unrealized_pnl: 103755.19, total_pnl_percent: 33.34 };
    const file = performanceCsv({ ...report, holdings: [holding] }, "INR", TODAY);
    expect(file.fileName).toBe("investment_performance_2026-12-16.csv");
    const header =
      '"Symbol","Name","Asset Type","Account","Quantity","Avg Buy Price","Last Price","Currency","Cost Basis (INR)","Current Value (INR)","Unrealized P&L (INR)","Return (%)"';
    expect(text(file)).toEqual([
      header,
      '"BTC","","crypto","Exchange",0.125,"30000.00","40000.50","USD","311250.00","415005.19","103755.19","33.34"',
    ]);
    expect(text(performanceCsv({ ...report, holdings: [] }, "INR", TODAY))).toEqual([header]);
  });
});
