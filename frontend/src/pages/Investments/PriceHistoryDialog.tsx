import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { ChartLine, RefreshCw } from "lucide-react";
import { formatCurrency, formatCurrencyShort, formatDate, formatDateTime } from "../../format";
import type { InvestmentHolding, PriceHistoryPoint } from "../../store/types";
import { DIALOG_STICKY_FOOTER, DialogFrame, DialogHeader } from "../shared/DialogFrame";

interface PriceHistoryDialogProps {
  holding: InvestmentHolding;
  /** Oldest first, as the back end sends them. */
  points: readonly PriceHistoryPoint[];
  loading: boolean;
  onClose: () => void;
}

/** An axis label: "2024-05-01T10:30:00..." or "2024-05-01 10:30:00" as the date in the chosen format and "10:30". */
export function chartTimeLabel(recordedAt: string): string {
  const time = recordedAt.slice(11, 16);
  return time ? `${formatDate(recordedAt)} ${time}` : formatDate(recordedAt);
}

// The back end writes local times with a blank between date and time; with a "T" in its place
// every engine reads the text as local time.
const asLocalDateTime = (recordedAt: string) => recordedAt.replace(" ", "T");

export function PriceHistoryDialog({ holding, points, loading, onClose }: PriceHistoryDialogProps) {
  // The tooltip names its point as the table below does.
  const series = points.map((point) => ({
    label: chartTimeLabel(point.recorded_at),
    when: formatDateTime(asLocalDateTime(point.recorded_at)),
    price: point.price,
  }));
  const newestFirst = [...points].reverse();

  return (
    <DialogFrame titleId="price-history-title" testId="price-history-dialog" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="price-history-close">
        <div>
          <h2 id="price-history-title" className="flex items-center gap-2 text-lg font-bold text-white">
            <ChartLine size={18} className="text-blue-400" />
            Price History: {holding.symbol} ({holding.currency})
          </h2>
          <p className="text-xs text-zinc-400">Chronological record of manual price entries</p>
        </div>
      </DialogHeader>

      <div className="space-y-5 px-6 py-5">
        {loading ? (
          <div className="flex items-center justify-center gap-2 py-10 text-sm text-zinc-400" data-testid="price-history-loading">
            <RefreshCw size={16} className="animate-spin" />
            Loading history...
          </div>
        ) : points.length === 0 ? (
          <p className="py-10 text-center text-sm text-zinc-400" data-testid="price-history-empty">
            No price history points recorded yet.
          </p>
        ) : (
          <>
            <div className="h-64" data-testid="price-history-chart" role="img" aria-label={`Price history chart of ${holding.symbol}`}>
              <ResponsiveContainer width="100%" height="100%">
                <LineChart data={series} margin={{ top: 5, right: 10, left: 10, bottom: 0 }}>
                  <CartesianGrid strokeDasharray="3 3" stroke="#27272a" />
                  <XAxis dataKey="label" tick={{ fontSize: 10 }} stroke="#a1a1aa" />
                  <YAxis domain={["auto", "auto"]} tick={{ fontSize: 10 }} stroke="#a1a1aa" tickFormatter={(value) => formatCurrencyShort(value, holding.currency)} />
                  <Tooltip
                    formatter={(value) => [formatCurrency(value, holding.currency), "Price"]}
                    labelFormatter={(label, payload) => (payload?.[0]?.payload as { when?: string } | undefined)?.when ?? String(label)}
                    contentStyle={{ background: "#18181b", border: "1px solid #3f3f46", borderRadius: "0.75rem", fontSize: "11px" }}
                  />
                  <Line type="monotone" dataKey="price" name="Price" stroke="#3b82f6" strokeWidth={2.5} dot={{ r: 4 }} activeDot={{ r: 6 }} />
                </LineChart>
              </ResponsiveContainer>
            </div>
            <table className="w-full text-left text-sm">
              <thead className="text-xs uppercase text-zinc-500">
                <tr>
                  <th className="py-2">Recorded At</th>
                  <th className="py-2 text-right">Price</th>
                </tr>
              </thead>
              <tbody>
                {newestFirst.map((point) => (
                  <tr key={point.id} data-testid="price-history-row" className="border-t border-zinc-800">
                    <td className="py-2 text-zinc-300">{formatDateTime(asLocalDateTime(point.recorded_at))}</td>
                    <td className="py-2 text-right font-semibold text-white">{formatCurrency(point.price, holding.currency)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </>
        )}
        <div className={`${DIALOG_STICKY_FOOTER} flex justify-end border-t border-zinc-800 pt-4`}>
          <button
            type="button"
            data-testid="price-history-done"
            onClick={onClose}
            className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            Close
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
