import clsx from "clsx";
import { ChartLine, ShieldCheck } from "lucide-react";
import { round2Figure } from "../format";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import { cardClass, headingText, mutedText } from "./cardStyles";
import { useBaseCurrency } from "../pages/shared/useBaseCurrency";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";
import { useTrendSeries } from "./netWorthTrend";
import { NetWorthTrendChart } from "./NetWorthTrendChart";

const READS = ["netWorthSummary", "netWorthHistory"] as const;

/** Net worth, assets and debts beside the snapshot trend. */
function NetWorthCard({ netWorthSummary: summary, netWorthHistory }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const baseCurrency = useBaseCurrency();
  const masked = useMaskedAmount();
  const series = useTrendSeries(netWorthHistory, summary?.net_worth);
  const light = theme === "light";
  const totalAssets = round2Figure((summary?.total_accounts ?? 0) + (summary?.total_investments ?? 0));

  return (
    // The figures' column is never narrower than its figures; the chart takes the rest.
    <section className={clsx(cardClass(theme), "grid gap-5 lg:grid-cols-[minmax(min-content,1fr)_minmax(0,2fr)]")} data-testid="net-worth-card">
      <div className="flex flex-col justify-between gap-4">
        <div>
          <div className={clsx("mb-1 flex items-center gap-2 text-xs font-bold uppercase tracking-wider", mutedText(theme))}>
            <ShieldCheck size={14} className="text-purple-500" />
            <span>Total Net Worth ({baseCurrency})</span>
          </div>
          <div className={clsx("whitespace-nowrap text-3xl font-black", headingText(theme))} data-testid="net-worth-value">
            {masked(summary?.net_worth ?? 0)}
          </div>
          <p className={clsx("mt-2 text-xs", mutedText(theme))}>
            Consolidated net worth across all bank &amp; cash accounts, investment holdings, minus outstanding liabilities.
          </p>
        </div>
        <div className="text-sm">
          <div className="flex items-center justify-between py-1">
            <span className={mutedText(theme)}>Total Assets</span>
            <span className="whitespace-nowrap font-bold text-emerald-500" data-testid="net-worth-assets">{masked(totalAssets)}</span>
          </div>
          <div className={clsx("border-t", light ? "border-slate-200" : "border-zinc-800")} />
          <div className="flex items-center justify-between py-1">
            <span className={mutedText(theme)}>Total Debts</span>
            <span className="whitespace-nowrap font-bold text-red-500" data-testid="net-worth-debts">-{masked(summary?.total_debts ?? 0)}</span>
          </div>
        </div>
      </div>
      <div className={clsx("min-w-0 rounded-xl border p-4", light ? "border-slate-200 bg-slate-50" : "border-zinc-800 bg-zinc-950/60")}>
        <div className="mb-2 flex items-center justify-between text-xs font-bold">
          <span className={clsx("flex items-center gap-2", headingText(theme))} data-testid="net-worth-trend-heading">
            <ChartLine size={14} className="text-purple-500" />
            Net Worth Trend ({series.length} day{series.length === 1 ? "" : "s"})
          </span>
          <span className={mutedText(theme)}>Daily Snapshots</span>
        </div>
        <div className="h-32" data-testid="net-worth-trend">
          <NetWorthTrendChart series={series} masked={masked} theme={theme} />
        </div>
      </div>
    </section>
  );
}

export const netWorthCard = dashboardCard(READS, NetWorthCard);
