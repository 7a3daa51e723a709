import clsx from "clsx";
import { formatCurrency } from "../../format";
import type { PortfolioSummary } from "../../store/types";
import { FigureTiles } from "../shared/FigureTiles";
import { gainSign, percentLine } from "./investmentsModel";

interface PortfolioCardsProps {
  summary: PortfolioSummary | null;
  baseCurrency: string;
}

const CARD = "rounded-2xl border border-zinc-800 bg-zinc-900 p-5";
const CAPTION = "text-xs font-semibold uppercase tracking-wider text-zinc-400";
const VALUE = "mt-1 whitespace-nowrap text-2xl font-black";

export function PortfolioCards({ summary, baseCurrency }: PortfolioCardsProps) {
  const pnl = summary?.total_unrealized_pnl_base ?? 0;
  const pnlTone = pnl >= 0 ? "text-emerald-400" : "text-red-400";
  return (
    <FigureTiles basis={16}>
      <div className={CARD}>
        <p className={CAPTION}>Total Portfolio Value</p>
        <p className={clsx(VALUE, "text-white")} data-testid="portfolio-value">
          {formatCurrency(summary?.total_current_value_base ?? 0, baseCurrency)}
        </p>
        <p className="mt-1 text-xs text-zinc-500">Converted to {baseCurrency}</p>
      </div>
      <div className={CARD}>
        <p className={CAPTION}>Total Invested</p>
        <p className={clsx(VALUE, "text-white")} data-testid="portfolio-invested">
          {formatCurrency(summary?.total_invested_base ?? 0, baseCurrency)}
        </p>
        <p className="mt-1 text-xs text-zinc-500">Total cost basis</p>
      </div>
      <div className={CARD}>
        <p className={CAPTION}>Unrealized P&amp;L</p>
        <p className={clsx(VALUE, pnlTone)} data-testid="portfolio-pnl">
          {gainSign(pnl)}
          {formatCurrency(pnl, baseCurrency)}
        </p>
        <p className={clsx("mt-1 text-xs font-bold", pnlTone)} data-testid="portfolio-pnl-percent">
          {percentLine(pnl, summary?.total_unrealized_pnl_percent)}
        </p>
      </div>
      <div className={CARD}>
        <p className={CAPTION}>Active Holdings</p>
        <p className={clsx(VALUE, "text-white")} data-testid="portfolio-count">
          {summary?.holdings_count ?? 0}
        </p>
        <p className="mt-1 text-xs text-zinc-500">Stocks, Crypto, Funds</p>
      </div>
    </FigureTiles>
  );
}
