import { memo } from "react";
import { Area, AreaChart, Tooltip, XAxis, YAxis } from "recharts";
import { formatDate } from "../format";
import { MeasuredChart } from "../pages/shared/MeasuredChart";
import { useAppStore } from "../store";
import type { NetWorthTrendChartProps } from "./NetWorthTrendChart";

// The chart itself, a module of its own: the charting library is loaded beside the main module and
// evaluated in a task of its own, not inside the first screen's. Drawing it is costly: it is drawn again
// only when its props or the theme change.
export const NetWorthAreaChart = memo(function NetWorthAreaChart({ series, masked, onDrawn }: NetWorthTrendChartProps) {
  const light = useAppStore((s) => s.theme) === "light";
  return (
    <MeasuredChart onDrawn={onDrawn}>
      {({ width, height }) => (
        <AreaChart width={width} height={height} data={series} margin={{ top: 5, right: 10, left: 10, bottom: 0 }}>
          <defs>
            <linearGradient id="networthGradient" x1="0" y1="0" x2="0" y2="1">
              <stop offset="5%" stopColor="#8b5cf6" stopOpacity={0.4} />
              <stop offset="95%" stopColor="#8b5cf6" stopOpacity={0} />
            </linearGradient>
          </defs>
          <XAxis
            dataKey="date"
            tickFormatter={(value) => formatDate(String(value))}
            tick={{ fontSize: 10, fontWeight: 700 }}
            tickLine={false}
            stroke={light ? "#64748b" : "#a1a1aa"}
          />
          <YAxis hide domain={["auto", "auto"]} />
          <Tooltip
            labelFormatter={(label) => formatDate(String(label))}
            formatter={(value) => [masked(value), "Net Worth"]}
            contentStyle={{
              background: light ? "#ffffff" : "#18181b",
              border: `1px solid ${light ? "#cbd5e1" : "#3f3f46"}`,
              borderRadius: "0.75rem",
              fontSize: "11px",
              fontWeight: 800,
            }}
            itemStyle={{ color: "#7c3aed" }}
          />
          <Area type="monotone" dataKey="net_worth" stroke="#a855f7" strokeWidth={2.5} fill="url(#networthGradient)" />
        </AreaChart>
      )}
    </MeasuredChart>
  );
});
