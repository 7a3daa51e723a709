import { useLayoutEffect, useRef, useState } from "react";
import type { ChartSize } from "../pages/shared/MeasuredChart";
import { useRevealHold } from "../shell/stepwiseReveal";
import type { NetWorthTrendChartProps } from "./netWorthTrend";
import { NetWorthSparkline } from "./NetWorthSparkline";

const sameSize = (a: ChartSize | null, b: ChartSize) => a !== null && a.width === b.width && a.height === b.height;

/**
 * The snapshot trend at its box's size, and again when the size changes. The box is measured as it is
 * committed: the sparkline is plain SVG, cheap to draw, so it is drawn in the same frame as its card
 * (the card's layout, which that read brings forward, is the frame's layout all the same); waiting for a
 * ResizeObserver's first report instead cost the first screen one more task and frame before its next
 * part. Where the box has no size yet (not laid out), the observer's first report draws it. The box is
 * marked busy until the trend is drawn, and on the first screen the page's next part waits for it.
 */
export function NetWorthTrendChart(props: NetWorthTrendChartProps) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<ChartSize | null>(null);
  useLayoutEffect(() => {
    const node = box.current;
    if (node === null) return;
    const measured = (width: number, height: number) => {
      const next = { width: Math.round(width), height: Math.round(height) };
      setSize((old) => (sameSize(old, next) ? old : next));
    };
    const rect = node.getBoundingClientRect();
    if (rect.width > 0 && rect.height > 0) measured(rect.width, rect.height);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => measured(entry.contentRect.width, entry.contentRect.height));
    observer.observe(node);
    return () => observer.disconnect();
  }, []);
  const drawable = size !== null && size.width > 0 && size.height > 0;
  useRevealHold(drawable);
  return (
    <div ref={box} style={{ width: "100%", height: "100%" }} aria-busy={drawable ? undefined : true}>
      {drawable ? <NetWorthSparkline {...props} {...size} /> : null}
    </div>
  );
}
