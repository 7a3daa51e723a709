// Loads what the active tab shows, again on every change of tab or filter. Requests may overlap:
// only the newest one may fill the page or end the loading state, so an older answer arriving late
// never replaces a newer one.
import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../../store";
import type { CategorySpendingReportItem, IncomeExpenseTrendItem, InvestmentPerformanceReport } from "../../store/types";
import { netWorthLimit, reportFilter, type AccountChoice, type DateRange, type RangeId } from "./reportRanges";

export type ReportTab = "spending" | "income_expense" | "net_worth" | "investments";

export interface ReportQuery {
  tab: ReportTab;
  range: RangeId;
  custom: DateRange;
  account: AccountChoice;
}

export interface ReportData {
  spending: CategorySpendingReportItem[];
  trend: IncomeExpenseTrendItem[];
  performance: InvestmentPerformanceReport | null;
  loading: boolean;
}

export function useReportData({ tab, range, custom, account }: ReportQuery): ReportData {
  const [spending, setSpending] = useState<CategorySpendingReportItem[]>([]);
  const [trend, setTrend] = useState<IncomeExpenseTrendItem[]>([]);
  const [performance, setPerformance] = useState<InvestmentPerformanceReport | null>(null);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);
  const { start, end } = custom;

  useEffect(() => {
    const request = ++latest.current;
    const isLatest = () => request === latest.current;
    const store = useAppStore.getState();
    const filter = () => reportFilter(range, new Date(), { start, end }, account);

    const load = async () => {
      if (tab === "spending") {
        const rows = await store.fetchCategorySpendingReport(filter());
        if (isLatest()) setSpending(rows);
      } else if (tab === "income_expense") {
        const rows = await store.fetchIncomeExpenseTrend(filter());
        if (isLatest()) setTrend(rows);
      } else if (tab === "net_worth") {
        // The history lives in the store; commands answer in the order they were sent, so the
        // newest request's list is the one left there.
        await store.loadNetWorthHistory(netWorthLimit(range));
      } else {
        const report = await store.fetchInvestmentPerformanceReport();
        if (isLatest()) setPerformance(report);
      }
    };

    setLoading(true);
    load()
      .catch((err) => console.error("Failed to load report data:", err))
      .finally(() => {
        if (isLatest()) setLoading(false);
      });
  }, [tab, range, start, end, account]);

  return { spending, trend, performance, loading };
}
