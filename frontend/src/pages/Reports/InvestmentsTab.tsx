import clsx from "clsx";
import { ArrowDownRight, ArrowUpRight, Briefcase } from "lucide-react";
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
const signed = (amount: number) => `${amount >= 0 ? "+" : ""}${amount.toFixed(2)}`;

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
          <p className={clsx(CARD_VALUE, "text-white")} data-testid="performance-cost">{code} {report.total_cost_basis.toFixed(2)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Current Market Value</p>
          <p className={clsx(CARD_VALUE, "text-white")} data-testid="performance-value">{code} {report.total_current_value.toFixed(2)}</p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Unrealized P&amp;L</p>
          <p className={clsx(CARD_VALUE, "flex items-center gap-1", toneOf(pnl))} data-testid="performance-pnl">
            <PnlIcon size={20} data-testid={pnl >= 0 ? "performance-up" : "performance-down"} />
            {pnl >= 0 ? "+" : ""}
            {code} {pnl.toFixed(2)}
          </p>
        </div>
        <div className={CARD}>
          <p className={CARD_CAPTION}>Overall Return %</p>
          <p className={clsx(CARD_VALUE, toneOf(report.total_pnl_percent))} data-testid="performance-return">
            {signed(report.total_pnl_percent)}%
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
                <td className={clsx(CELL, "text-zinc-300")}>{holding.avg_buy_price.toFixed(2)} {holding.currency}</td>
                <td className={clsx(CELL, "text-zinc-300")}>{holding.last_price.toFixed(2)} {holding.currency}</td>
                <td className={clsx(CELL, "text-white")}>{holding.cost_basis_base.toFixed(2)}</td>
                <td className={clsx(CELL, "text-white")}>{holding.current_value_base.toFixed(2)}</td>
                <td className={clsx(CELL, "font-bold", toneOf(holding.unrealized_pnl_base))}>{signed(holding.unrealized_pnl_base)}</td>
                <td className={clsx(CELL, "font-bold", toneOf(holding.pnl_percent))}>{signed(holding.pnl_percent)}%</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
