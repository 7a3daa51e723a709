import { useEffect, useRef, useState, type ReactNode } from "react";

/**
 * Past this many points a chart is drawn at once, without its animation: animating hundreds of bars or
 * points redraws the whole chart in every frame for a second and more.
 */
export const ANIMATED_POINTS_MAX = 60;

/** Whether a chart of `points` points is animated. */
export const animates = (points: number) => points <= ANIMATED_POINTS_MAX;

export interface ChartSize {
  width: number;
  height: number;
}

/**
 * A box filling its parent that draws its chart at the box's own size, and again when the size changes.
 * The size comes from a ResizeObserver, which reports it once the page has been laid out; the chart is
 * then drawn in a task of its own. (recharts' ResponsiveContainer measures while React commits instead,
 * which forces the layout of the whole page inside the commit and draws the chart once more at once: on
 * a page that has just appeared that is one long stretch without a frame.) Without a ResizeObserver
 * nothing is drawn, as with ResponsiveContainer. The box is marked busy until its chart is drawn.
 */
export function MeasuredChart({ children, onDrawn }: { children: (size: ChartSize) => ReactNode; onDrawn?: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<ChartSize | null>(null);

  useEffect(() => {
    const node = box.current;
    if (node === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      const width = Math.round(entry.contentRect.width);
      const height = Math.round(entry.contentRect.height);
      setSize((old) => (old !== null && old.width === width && old.height === height ? old : { width, height }));
    });
    observer.observe(node);
    return () => observer.disconnect();
  }, []);

  const drawable = size !== null && size.width > 0 && size.height > 0;
  useEffect(() => {
    if (drawable) onDrawn?.();
  }, [drawable, onDrawn]);
  return (
    <div ref={box} style={{ width: "100%", height: "100%" }} aria-busy={drawable ? undefined : true}>
      {drawable ? children(size) : null}
    </div>
  );
}
