import { memo, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { formatDate } from "../format";
import type { NetWorthTrendChartProps } from "./netWorthTrend";
import { LABEL_FONT_PX, LABEL_OFFSET_PX, nearestPoint, sparklineGeometry, tooltipStart, type PlotSize } from "./sparklineGeometry";
import { textWidthIn } from "./textWidth";

const STROKE = "#a855f7";
const FILL = "#8b5cf6";

interface Hover {
  index: number;
  /** The pointer's height in the box, which the tooltip keeps beside. */
  y: number;
}

/** What the trend says, for a screen reader: its span and the figures at both ends. */
export function trendName(dates: readonly string[], figures: readonly string[]): string {
  const last = dates.length - 1;
  if (last < 0) return "Net worth trend: no snapshots yet";
  if (last === 0) return `Net worth trend: ${figures[0]} on ${dates[0]}`;
  return `Net worth trend from ${dates[0]} to ${dates[last]}: ${figures[0]} to ${figures[last]}`;
}

/**
 * The net-worth trend drawn as plain SVG: a monotone curve over a gradient fill, the dates along the
 * axis below, and on hover the day's date and figure. Drawn in the same task as the card, with no chart
 * library to load first.
 */
export const NetWorthSparkline = memo(function NetWorthSparkline({ series, masked, theme, width, height }: NetWorthTrendChartProps & PlotSize) {
  const light = theme === "light";
  const axis = light ? "#64748b" : "#a1a1aa";
  const dates = useMemo(() => series.map((point) => formatDate(point.date)), [series]);
  // The labels are set in the page's own font: measured in it, they are shown as many as fit.
  const labelWidth = useMemo(() => textWidthIn(`700 ${LABEL_FONT_PX}px ${getComputedStyle(document.body).fontFamily}`), []);
  const geometry = useMemo(
    () => sparklineGeometry(series.map((point) => point.net_worth), dates, { width, height }, labelWidth ?? undefined),
    [series, dates, width, height, labelWidth],
  );
  const [hover, setHover] = useState<Hover | null>(null);
  const { plot, points } = geometry;
  const active = hover !== null && hover.index < points.length ? hover : null;

  // The tooltip is placed by its own size, known once it is laid out; it shows from then on.
  const tooltip = useRef<HTMLDivElement>(null);
  const [tooltipSize, setTooltipSize] = useState<PlotSize | null>(null);
  const tooltipText = active && `${dates[active.index]} ${masked(series[active.index].net_worth)}`;
  useLayoutEffect(() => {
    const box = tooltip.current;
    if (box === null) return;
    const size = { width: box.offsetWidth, height: box.offsetHeight };
    setTooltipSize((old) => (old !== null && old.width === size.width && old.height === size.height ? old : size));
  }, [tooltipText]);

  const onMouseMove = (event: MouseEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    setHover({ index: nearestPoint(geometry, event.clientX - box.left), y: event.clientY - box.top });
  };
  const point = active ? points[active.index] : null;
  const tooltipAt = point && active && tooltipSize && {
    x: tooltipStart(point.x, tooltipSize.width, plot.left, plot.right - plot.left),
    y: tooltipStart(active.y, tooltipSize.height, plot.top, plot.bottom - plot.top),
  };

  return (
    <div className="relative h-full w-full">
      <svg
        width={width}
        height={height}
        className="block"
        role="img"
        aria-label={trendName(dates, series.map((entry) => masked(entry.net_worth)))}
        data-testid="net-worth-sparkline"
        onMouseMove={onMouseMove}
        onMouseLeave={() => setHover(null)}
      >
        <defs>
          <linearGradient id="networthGradient" x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor={FILL} stopOpacity={0.4} />
            <stop offset="95%" stopColor={FILL} stopOpacity={0} />
          </linearGradient>
        </defs>
        {geometry.area && <path d={geometry.area} fill="url(#networthGradient)" fillOpacity={0.6} data-testid="net-worth-sparkline-area" />}
        {geometry.line && <path d={geometry.line} fill="none" stroke={STROKE} strokeWidth={2.5} data-testid="net-worth-sparkline-line" />}
        <line x1={plot.left} y1={plot.bottom} x2={plot.right} y2={plot.bottom} stroke={axis} />
        {geometry.labels.map((label) => (
          <text
            key={label.index}
            x={label.x}
            y={plot.bottom + LABEL_OFFSET_PX}
            dy="0.71em"
            textAnchor="middle"
            fontSize={LABEL_FONT_PX}
            fontWeight={700}
            fill={axis}
          >
            {dates[label.index]}
          </text>
        ))}
        {point && (
          <>
            <line x1={point.x} y1={plot.top} x2={point.x} y2={plot.bottom} stroke="#ccc" />
            <circle cx={point.x} cy={point.y} r={4} fill={STROKE} stroke="#fff" strokeWidth={2} />
          </>
        )}
      </svg>
      {active && (
        <div
          ref={tooltip}
          role="tooltip"
          data-testid="net-worth-tooltip"
          className="pointer-events-none absolute left-0 top-0 z-10 whitespace-nowrap p-2.5"
          style={{
            visibility: tooltipAt ? "visible" : "hidden",
            transform: tooltipAt ? `translate(${tooltipAt.x}px, ${tooltipAt.y}px)` : undefined,
            background: light ? "#ffffff" : "#18181b",
            border: `1px solid ${light ? "#cbd5e1" : "#3f3f46"}`,
            borderRadius: "0.75rem",
            fontSize: "11px",
            fontWeight: 800,
          }}
        >
          <p className="m-0">{dates[active.index]}</p>
          {/* The item's colour is the line's; the theme's text colour for spans repaints its words. */}
          <p className="m-0 py-1" style={{ color: "#7c3aed" }}>
            <span>Net Worth</span>
            <span> : </span>
            <span>{masked(series[active.index].net_worth)}</span>
          </p>
        </div>
      )}
    </div>
  );
});
