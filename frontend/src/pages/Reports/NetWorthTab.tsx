import clsx from "clsx";
import { DollarSign, RefreshCw } from "lucide-react";
import { Area, AreaChart, CartesianGrid, Legend, Tooltip, XAxis, YAxis } from "recharts";
import { formatCurrency, formatCurrencyShort, formatDate } from "../../format";
import type { NetWorthSnapshotItem } from "../../store/types";
import { MeasuredChart, animates } from "../shared/MeasuredChart";
import { AfterFrames } from "./drawnLater";
import { ReportEmpty } from "./ReportStates";
import { CARD, CELL, HEAD, TABLE, TOOLTIP_STYLE } from "./reportStyles";

interface NetWorthTabProps {
  rows: readonly NetWorthSnapshotItem[];
  code: string;
  snapshotRunning: boolean;
  onSnapshot: () => void;
}

export function NetWorthTab({ rows, code, snapshotRunning, onSnapshot }: NetWorthTabProps) {
  return (
    <div className="space-y-6" data-testid="net-worth-tab">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 className="text-lg font-bold text-white">Net Worth History Over Time</h2>
        <button
          type="button"
          data-testid="net-worth-snapshot"
          disabled={snapshotRunning}
          onClick={onSnapshot}
          className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-60"
        >
          {snapshotRunning ? <RefreshCw size={16} className="animate-spin" /> : <DollarSign size={16} />}
          Take Snapshot Today
        </button>
      </div>

      {rows.length === 0 ? (
        <ReportEmpty icon={DollarSign} title="No Historical Snapshots Available">
          <p>Click "Take Snapshot Today" to record your initial net worth point.</p>
          <button
            type="button"
            data-testid="net-worth-first-snapshot"
            disabled={snapshotRunning}
            onClick={onSnapshot}
            className="mt-4 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:opacity-60"
          >
            Record Initial Snapshot
          </button>
        </ReportEmpty>
      ) : (
        <>
          <div className={CARD}>
            <div className="h-72" role="img" aria-label="Net worth history chart">
              <MeasuredChart>
                {({ width, height }) => (
                  <AreaChart width={width} height={height} data={[...rows]}>
                    <defs>
                      <linearGradient id="nwGrad" x1="0" y1="0" x2="0" y2="1">
                        <stop offset="5%" stopColor="#8b5cf6" stopOpacity={0.4} />
                        <stop offset="95%" stopColor="#8b5cf6" stopOpacity={0} />
                      </linearGradient>
                    </defs>
                    <CartesianGrid strokeDasharray="3 3" stroke="#27272a" />
                    <XAxis dataKey="snapshot_date" tick={{ fontSize: 11 }} stroke="#a1a1aa" />
                    <YAxis tick={{ fontSize: 11 }} stroke="#a1a1aa" tickFormatter={(value) => formatCurrencyShort(value, code)} domain={["auto", "auto"]} />
                    <AfterFrames frames={2}>
                      <Tooltip formatter={(value, name) => [formatCurrency(value, code), name]} contentStyle={TOOLTIP_STYLE} />
                    </AfterFrames>
                    <Legend />
                    <Area
                      type="monotone"
                      dataKey="net_worth"
                      name="Net Worth"
                      stroke="#a855f7"
                      strokeWidth={2.5}
                      fill="url(#nwGrad)"
                      isAnimationActive={animates(rows.length)}
                    />
                  </AreaChart>
                )}
              </MeasuredChart>
            </div>
          </div>

          <div className="overflow-x-auto rounded-2xl border border-zinc-800 bg-zinc-900">
            <table className={TABLE} data-testid="net-worth-table">
              <thead className={HEAD}>
                <tr>
                  <th className={CELL}>Date</th>
                  <th className={CELL}>Accounts ({code})</th>
                  <th className={CELL}>Investments ({code})</th>
                  <th className={CELL}>Debts ({code})</th>
                  <th className={CELL}>Net Worth ({code})</th>
                </tr>
              </thead>
              {/* Dates and figures only: none of them may break over two lines. */}
              <tbody className="whitespace-nowrap">
                {rows.map((row) => (
                  <tr key={row.id} data-testid="net-worth-row" className="border-b border-zinc-800/70 last:border-0">
                    <td className={clsx(CELL, "text-zinc-300")}>{formatDate(row.snapshot_date)}</td>
                    <td className={clsx(CELL, "text-white")}>{formatCurrency(row.total_accounts, code)}</td>
                    <td className={clsx(CELL, "text-emerald-400")}>{formatCurrency(row.total_investments, code)}</td>
                    <td className={clsx(CELL, "text-red-400")}>{formatCurrency(row.total_debts, code)}</td>
                    <td className={clsx(CELL, "font-bold text-emerald-400")}>{formatCurrency(row.net_worth, code)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </>
      )}
    </div>
  );
}
