// The four report exports: each file's name, its header row and its rows.
import type {
  CategorySpendingReportItem,
  IncomeExpenseTrendItem,
  InvestmentPerformanceReport,
  NetWorthSnapshotItem,
} from "../../store/types";
import type { CsvCell } from "../Transactions/exportFile";
import type { RangeId } from "./reportRanges";

export interface CsvExport {
  fileName: string;
  rows: CsvCell[][];
}

/** Written as text, so 12.5 keeps its two decimals ("12.50"). */
const twoDecimals = (value: number) => value.toFixed(2);

// Every row of the spending report is a confirmed expense: the report counts nothing else.
const SPENDING_KIND = "expense";

export function spendingCsv(rows: readonly CategorySpendingReportItem[], range: RangeId, code: string, today: string): CsvExport {
  return {
    fileName: `spending_report_${range}_${today}.csv`,
    rows: [
      ["Category", "Kind", `Total Spent (${code})`, "Percentage (%)", "Transaction Count"],
      ...rows.map((row) => [
        row.category_name, SPENDING_KIND, twoDecimals(row.total_spent), twoDecimals(row.percentage), row.transaction_count,
      ]),
    ],
  };
}

export function trendCsv(rows: readonly IncomeExpenseTrendItem[], code: string, today: string): CsvExport {
  return {
    fileName: `income_expense_trend_${today}.csv`,
    rows: [
      ["Period", `Total Income (${code})`, `Total Expense (${code})`, `Net Cashflow (${code})`],
      ...rows.map((row) => [row.period, twoDecimals(row.income), twoDecimals(row.expense), twoDecimals(row.net)]),
    ],
  };
}

export function netWorthCsv(rows: readonly NetWorthSnapshotItem[], code: string, today: string): CsvExport {
  return {
    fileName: `net_worth_history_${today}.csv`,
    rows: [
      ["Date", `Total Accounts (${code})`, `Total Investments (${code})`, `Total Debts (${code})`, `Net Worth (${code})`],
      ...rows.map((row) => [
        row.snapshot_date,
        twoDecimals(row.total_accounts),
        twoDecimals(row.total_investments),
        twoDecimals(row.total_debts),
        twoDecimals(row.net_worth),
      ]),
    ],
  };
}

export function performanceCsv(report: InvestmentPerformanceReport, code: string, today: string): CsvExport {
  return {
    fileName: `investment_performance_${today}.csv`,
    rows: [
      [
        "Symbol", "Name", "Asset Type", "Account", "Quantity", "Avg Buy Price", "Last Price", "Currency",
        `Cost Basis (${code})`, `Current Value (${code})`, `Unrealized P&L (${code})`, "Return (%)",
      ],
      ...report.holdings.map((holding) => [
        holding.symbol,
        holding.name ?? "",
        holding.asset_type,
        holding.account_name,
        holding.quantity,
        twoDecimals(holding.avg_buy_price),
        twoDecimals(holding.last_price),
        holding.currency,
        twoDecimals(holding.cost_basis_base),
        twoDecimals(holding.current_value_base),
        twoDecimals(holding.unrealized_pnl_base),
        twoDecimals(holding.pnl_percent),
      ]),
    ],
  };
}
