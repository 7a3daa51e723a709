import { useState } from "react";
import clsx from "clsx";
import { Briefcase, Calendar, ChartColumn, ChartPie, DollarSign, Download, Funnel, TrendingUp, type LucideIcon } from "lucide-react";
import { todayIso } from "../../format";
import { useAppStore } from "../../store";
import { useBaseCurrency } from "../shared/useBaseCurrency";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { DateOrderHint, dateHintDescribedBy } from "../shared/LabelledField";
import { pickedDateHandlers } from "../shared/pickedDate";
import { exportCsv } from "../Transactions/exportFile";
import { IncomeExpenseTab } from "./IncomeExpenseTab";
import { InvestmentsTab } from "./InvestmentsTab";
import { NetWorthTab } from "./NetWorthTab";
import { netWorthCsv, performanceCsv, spendingCsv, trendCsv, type CsvExport } from "./reportCsv";
import { RANGE_PRESETS, type AccountChoice, type RangeId } from "./reportRanges";
import { SpendingTab } from "./SpendingTab";
import { useReportData, type ReportTab } from "./useReportData";

const TABS: readonly { id: ReportTab; label: string; icon: LucideIcon }[] = [
  { id: "spending", label: "Spending by Category", icon: ChartPie },
  { id: "income_expense", label: "Income vs Expense Trend", icon: TrendingUp },
  { id: "net_worth", label: "Net Worth Trend", icon: DollarSign },
  { id: "investments", label: "Investment Performance", icon: Briefcase },
];

export function ReportsPage() {
  const accounts = useAppStore((s) => s.accounts);
  const netWorthHistory = useAppStore((s) => s.netWorthHistory);
  const code = useBaseCurrency();
  useFormatRefresh();

  const [tab, setTab] = useState<ReportTab>("spending");
  const [range, setRange] = useState<RangeId>("this_month");
  const [account, setAccount] = useState<AccountChoice>("all");
  const [customStart, setCustomStart] = useState("");
  const [customEnd, setCustomEnd] = useState("");
  const [snapshotRunning, setSnapshotRunning] = useState(false);
  const { spending, trend, performance, loading } = useReportData({
    tab,
    range,
    custom: { start: customStart, end: customEnd },
    account,
  });

  // What the active tab would export, or null when it has nothing to export.
  const pendingExport = (): CsvExport | null => {
    const today = todayIso();
    if (tab === "spending") return spending.length > 0 ? spendingCsv(spending, range, code, today) : null;
    if (tab === "income_expense") return trend.length > 0 ? trendCsv(trend, code, today) : null;
    if (tab === "net_worth") return netWorthHistory.length > 0 ? netWorthCsv(netWorthHistory, code, today) : null;
    return performance ? performanceCsv(performance, code, today) : null;
  };
  const exportLabel = {
    spending: "Export Spending CSV",
    income_expense: "Export Trend CSV",
    net_worth: "Export Net Worth CSV",
    investments: "Export Performance CSV",
  }[tab];
  const canExport = pendingExport() !== null;

  const runExport = () => {
    const file = pendingExport();
    if (file) void exportCsv(file.fileName, file.rows);
  };

  const takeSnapshot = async () => {
    setSnapshotRunning(true);
    try {
      const store = useAppStore.getState();
      await store.recordNetWorthSnapshot();
      await store.loadNetWorthHistory();
    } catch (err) {
      console.error("Failed to take snapshot:", err);
    } finally {
      setSnapshotRunning(false);
    }
  };

  return (
    <div className="space-y-6" data-testid="reports-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-black text-white">
            <ChartColumn size={24} className="text-purple-400" />
            Financial Reports &amp; Analytics
          </h1>
          <p className="text-sm text-zinc-400">
            Offline category spending, income vs expense trends, net worth history, and portfolio returns
          </p>
        </div>
        {canExport && (
          <button
            type="button"
            data-testid="reports-export"
            onClick={runExport}
            className="flex items-center gap-2 rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800"
          >
            <Download size={16} />
            {exportLabel}
          </button>
        )}
      </div>

      <div className="flex flex-wrap gap-1 border-b border-zinc-800" role="tablist">
        {TABS.map(({ id, label, icon: Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            data-testid={`reports-tab-${id}`}
            onClick={() => setTab(id)}
            className={clsx(
              "-mb-px flex items-center gap-2 border-b-2 px-4 py-2 text-sm font-bold",
              tab === id ? "border-purple-500 text-white" : "border-transparent text-zinc-400 hover:text-white",
            )}
          >
            <Icon size={16} />
            {label}
          </button>
        ))}
      </div>

      {tab !== "investments" && (
        <div className="flex flex-wrap items-center gap-3 rounded-xl border border-zinc-800 bg-zinc-900 px-4 py-3" data-testid="reports-filters">
          <span className="flex items-center gap-1.5 text-xs font-bold text-zinc-400">
            <Calendar size={14} />
            Range:
          </span>
          {RANGE_PRESETS.map((preset) => (
            <button
              key={preset.id}
              type="button"
              aria-pressed={range === preset.id}
              data-testid={`reports-range-${preset.id}`}
              onClick={() => setRange(preset.id)}
              className={clsx(
                "rounded-lg px-3 py-1 text-xs font-bold",
                range === preset.id ? "bg-purple-600 text-white" : "bg-zinc-950 text-zinc-400 hover:text-white",
              )}
            >
              {preset.label}
            </button>
          ))}
          {range === "custom" && (
            <span className="flex items-center gap-2 text-xs text-zinc-400">
              <input
                type="date"
                aria-label="From"
                aria-describedby={dateHintDescribedBy("reports-custom")}
                data-testid="reports-custom-start"
                value={customStart}
                {...pickedDateHandlers(setCustomStart)}
                className="rounded-md border border-zinc-700 bg-zinc-950 px-2 py-1 text-white"
              />
              to
              <input
                type="date"
                aria-label="To"
                aria-describedby={dateHintDescribedBy("reports-custom")}
                data-testid="reports-custom-end"
                value={customEnd}
                {...pickedDateHandlers(setCustomEnd)}
                className="rounded-md border border-zinc-700 bg-zinc-950 px-2 py-1 text-white"
              />
              <DateOrderHint id="reports-custom-order" />
            </span>
          )}
          {(tab === "spending" || tab === "income_expense") && (
            <label className="ml-auto flex items-center gap-2 text-xs text-zinc-400">
              <Funnel size={14} />
              <select
                aria-label="Account"
                data-testid="reports-account"
                value={account}
                onChange={(event) => setAccount(event.target.value)}
                className="rounded-md border border-zinc-700 bg-zinc-950 px-2 py-1 text-sm text-white"
              >
                <option value="all">All Accounts</option>
                {accounts.map((item) => (
                  <option key={item.id} value={String(item.id)}>
                    {item.name} ({item.currency})
                  </option>
                ))}
              </select>
            </label>
          )}
        </div>
      )}

      {tab === "spending" && <SpendingTab rows={spending} loading={loading} code={code} />}
      {tab === "income_expense" && <IncomeExpenseTab rows={trend} loading={loading} code={code} />}
      {tab === "net_worth" && (
        <NetWorthTab rows={netWorthHistory} code={code} snapshotRunning={snapshotRunning} onSnapshot={() => void takeSnapshot()} />
      )}
      {tab === "investments" && <InvestmentsTab report={performance} loading={loading} code={code} />}
    </div>
  );
}
