import { useEffect, useRef, useState, type ReactNode } from "react";
import { DefaultLegendContent, type LegendPayload, type Margin } from "recharts";
import { MeasuredChart, type ChartSize } from "../shared/MeasuredChart";

export interface LegendSeries {
  name: string;
  fill: string;
}

// The chart's own margin on every side; its legend stands inside it, at its foot.
const MARGIN_PX = 5;

/** The chart's margin with room for a legend of `legendHeight` at its foot, as the chart keeps it for its own. */
export const marginAboveLegend = (legendHeight: number): Margin => ({
  top: MARGIN_PX,
  right: MARGIN_PX,
  bottom: MARGIN_PX + legendHeight,
  left: MARGIN_PX,
});

// The entries as the chart lists them: a square per series, in the order of their names.
const entries = (series: readonly LegendSeries[]): LegendPayload[] =>
  [...series]
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
    .map((s) => ({ value: s.name, type: "rect", color: s.fill, inactive: false }));

/**
 * A chart's legend, written as the chart writes it at its foot, but laid out by the page in the box around
 * the chart rather than by the chart (the box must be positioned). `onHeight` hears its height once laid
 * out, and again if it changes.
 */
export function LegendBelow({ series, onHeight }: { series: readonly LegendSeries[]; onHeight: (height: number) => void }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const node = box.current;
    if (node === null) return;
    if (typeof ResizeObserver === "undefined") {
      onHeight(node.getBoundingClientRect().height);  // no later changes heard without an observer
      return;
    }
    const observer = new ResizeObserver(([entry]) => onHeight(entry.contentRect.height));
    observer.observe(node);
    return () => observer.disconnect();
  }, [onHeight]);
  return (
    <div ref={box} className="recharts-legend-wrapper" style={{ position: "absolute", left: MARGIN_PX, right: MARGIN_PX, bottom: MARGIN_PX }}>
      <DefaultLegendContent payload={entries(series)} layout="horizontal" align="center" verticalAlign="bottom" iconSize={14} inactiveColor="#ccc" />
    </div>
  );
}

/**
 * A chart drawn at its box's size (MeasuredChart) above its legend (LegendBelow), in a positioned box.
 * The chart's own legend measures itself once drawn and reports its height to the chart, which then places
 * every axis again (twice on a first draw): on a long trend a good part of the chart's first task. This
 * legend is laid out with the page before the chart is drawn, and the chart is drawn once its height is
 * known, with that much room kept at its foot (`margin`): the plot stands where it stands above the chart's
 * own legend, and nothing moves once drawn.
 */
export function ChartAboveLegend({
  series,
  children,
}: {
  series: readonly LegendSeries[];
  children: (size: ChartSize & { margin: Margin }) => ReactNode;
}) {
  const [legendHeight, setLegendHeight] = useState<number | null>(null);
  return (
    <>
      <MeasuredChart>{(size) => (legendHeight === null ? null : children({ ...size, margin: marginAboveLegend(legendHeight) }))}</MeasuredChart>
      <LegendBelow series={series} onHeight={setLegendHeight} />
    </>
  );
}
