import clsx from "clsx";
import { ArrowDownRight, ArrowUpRight, Briefcase } from "lucide-react";
import { formatCurrency, formatNumber } from "../../format";
import type { InvestmentPerformanceReport } from "../../store/types";
import { FigureTiles } from "../shared/FigureTiles";
import { ReportEmpty, ReportLoading } from "./ReportStates";
import { CARD, CARD_CAPTION, CARD_VALUE, CELL, HEAD, TABLE } from "./reportStyles";

interface InvestmentsTabProps {
  report: InvestmentPerformanceReport | null;
  loading: boolean;
  code: string;
}

const toneOf = (amount: number) => (amount >= 0 ? "text-emerald-400" : "text-red-400");
// A figure never breaks over two lines, not even between its sign and its amount.
const FIGURE = clsx(CELL, "whitespace-nowrap");
const plus = (figure: number) => (figure >= 0 ? "+" : "");
const signedPercent = (percent: number) => `${plus(percent)}${formatNumber(percent, 2)}`;

export function InvestmentsTab({ report, loading, code }: InvestmentsTabProps) {
  if (loading) return <ReportLoading text="Calculating portfolio performance..." />;
  if (!report || report.holdings.length === 0) {
    return (
      <ReportEmpty icon={Briefcase} title="No Investment Holdings Found">
        Add stock or crypto holdings to view portfolio performance and profit/loss metrics.
      </ReportEmpty>
    );
  }
  const pnl = report.total_unrealized_pnl;
  const PnlIcon = pnl >= 0 ? ArrowUpRight : ArrowDownRight;
  return (
    <div className="space-y-6" data-testid="investments-tab">
      <FigureTiles basis={16}>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Total Cost Basis</p>
          <p className={clsx(CARD_VALUE, "text-white")} data-testid="performance-cost">{formatCurrency(report.total_cost_basis, code)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Current Market Value</p>
          <p className={clsx(CARD_VALUE, "text-white")} data-testid="performance-value">{formatCurrency(report.total_current_value, code)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Unrealized P&amp;L</p>
          <p className={clsx(CARD_VALUE, "flex items-center gap-1", toneOf(pnl))} data-testid="performance-pnl">
            <PnlIcon size={20} data-testid={pnl >= 0 ? "performance-up" : "performance-down"} />
            {plus(pnl)}
            {formatCurrency(pnl, code)}
          </p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Overall Return %</p>
          <p className={clsx(CARD_VALUE, toneOf(report.total_pnl_percent))} data-testid="performance-return">
            {signedPercent(report.total_pnl_percent)}%
          </p>
        </div>
      </FigureTiles>

      <div className="overflow-x-auto rounded-2xl border border-zinc-800 bg-zinc-900">
        <table className={TABLE} data-testid="performance-table">
          <thead className={HEAD}>
            <tr>
              {["Holding", "Account", "Qty", "Avg Buy", "Last Price", `Cost Basis (${code})`, `Current Value (${code})`, "Unrealized P&L", "Return %"].map(
                (column) => (
                  <th key={column} className={CELL}>{column}</th>
                ),
              )}
            </tr>
          </thead>
          <tbody>
            {report.holdings.map((holding) => (
              <tr key={holding.id} data-testid="performance-row" className="border-b border-zinc-800/70 last:border-0">
                <td className={CELL}>
                  <div className="font-bold text-white">{holding.symbol}</div>
                  <div className="text-[10px] font-semibold uppercase text-zinc-500">{holding.asset_type}</div>
                </td>
                <td className={clsx(CELL, "text-zinc-300")}>{holding.account_name}</td>
                <td className={clsx(CELL, "text-zinc-300")}>{holding.quantity}</td>
                <td className={clsx(FIGURE, "text-zinc-300")}>{formatCurrency(holding.avg_buy_price, holding.currency)}</td>
                <td className={clsx(FIGURE, "text-zinc-300")}>{formatCurrency(holding.last_price, holding.currency)}</td>
                <td className={clsx(FIGURE, "text-white")}>{formatCurrency(holding.cost_basis_base, code)}</td>
                <td className={clsx(FIGURE, "text-white")}>{formatCurrency(holding.current_value_base, code)}</td>
                <td className={clsx(FIGURE, "font-bold", toneOf(holding.unrealized_pnl_base))}>
                  {plus(holding.unrealized_pnl_base)}
                  {formatCurrency(holding.unrealized_pnl_base, code)}
                </td>
                <td className={clsx(FIGURE, "font-bold", toneOf(holding.pnl_percent))}>{signedPercent(holding.pnl_percent)}%</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
