import clsx from "clsx";
import { Activity, Award, CreditCard, Percent, ShieldCheck, TrendingUp, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { formatNumber, formatPercent } from "../format";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import { analysisCardClass, headingText, mutedText, tileClass } from "./cardStyles";
import {
  debtCaption,
  healthGrade,
  healthIndicators,
  healthInputs,
  healthScore,
  runwayCaption,
  savingsCaption,
} from "./healthScore";
import { FigureTiles } from "../pages/shared/FigureTiles";
import { useBaseCurrency } from "../pages/shared/useBaseCurrency";

interface IndicatorTileProps {
  title: string;
  icon: LucideIcon;
  iconClass: string;
  value: ReactNode;
  caption: string;
  testId: string;
}

function IndicatorTile({ title, icon: Icon, iconClass, value, caption, testId }: IndicatorTileProps) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={tileClass(theme)} data-testid={testId}>
      <div className={clsx("mb-1 flex items-center justify-between text-[10px] font-bold uppercase tracking-wider", mutedText(theme))}>
        <span>{title}</span>
        <Icon size={14} className={iconClass} />
      </div>
      <div className={clsx("whitespace-nowrap text-xl font-black", headingText(theme))}>{value}</div>
      <div className={clsx("text-[11px]", mutedText(theme))}>{caption}</div>
    </div>
  );
}

const READS = ["accounts", "monthSummary", "netWorthSummary", "debts", "holdings", "exchangeRates"] as const;

/** Savings, runway, debt load and invested share, folded into one letter grade. Shows no amounts. */
function FinancialHealthCard({ accounts, monthSummary, netWorthSummary, debts, holdings, exchangeRates }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const baseCurrency = useBaseCurrency();

  const inputs = healthInputs({ accounts, monthSummary, netWorthSummary, debts, holdings, baseCurrency, exchangeRates });
  const { savingsRate, runwayMonths, debtBurden, investedShare } = healthIndicators(inputs);
  const grade = healthGrade(healthScore(inputs));
  const light = theme === "light";

  return (
    <section className={analysisCardClass(theme)} data-testid="health-card">
      <div className="mb-4 flex items-start justify-between gap-3">
        <div className="flex items-center gap-3">
          <div className={clsx("flex h-10 w-10 shrink-0 items-center justify-center rounded-xl", light ? "bg-emerald-50 text-emerald-600" : "bg-emerald-500/15 text-emerald-400")}>
            <Activity size={20} />
          </div>
          <div>
            <h3 className={clsx("text-base font-bold", headingText(theme))}>Financial Health Cockpit</h3>
            <p className={clsx("text-xs", mutedText(theme))}>Real-time offline liquidity, debt load, and savings score</p>
          </div>
        </div>
        <div
          className={clsx("shrink-0 rounded-xl border px-3 py-1.5 text-right", light ? grade.color.light : grade.color.dark)}
          data-testid="health-grade"
        >
          <div className="flex items-center justify-end gap-1 text-sm font-black">
            <Award size={14} />
            <span>Grade {grade.grade}</span>
          </div>
          <div className="text-[10px] font-semibold">{grade.label}</div>
        </div>
      </div>
      <FigureTiles basis={8} gap="gap-3">
        <IndicatorTile
          testId="health-savings-rate"
          title="Savings Rate"
          icon={Percent}
          iconClass="text-emerald-500"
          value={formatPercent(savingsRate)}
          caption={savingsCaption(savingsRate)}
        />
        <IndicatorTile
          testId="health-cash-runway"
          title="Cash Runway"
          icon={ShieldCheck}
          iconClass="text-blue-500"
          value={
            <>
              {formatNumber(runwayMonths, 1)} <span className="text-xs font-bold">Mo</span>
            </>
          }
          caption={runwayCaption(runwayMonths)}
        />
        <IndicatorTile
          testId="health-debt-burden"
          title="Debt Burden"
          icon={CreditCard}
          iconClass="text-rose-500"
          value={formatPercent(debtBurden)}
          caption={debtCaption(inputs.debt, debtBurden)}
        />
        <IndicatorTile
          testId="health-invested-share"
          title="Invested %"
          icon={TrendingUp}
          iconClass="text-purple-500"
          value={formatPercent(investedShare)}
          caption="Of Total Net Worth"
        />
      </FigureTiles>
    </section>
  );
}

export const financialHealthCard = dashboardCard(READS, FinancialHealthCard);
