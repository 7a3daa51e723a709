import { useEffect, useRef, useState, type ReactNode } from "react";

/**
 * Past this many points a chart is drawn at once, without its animation: animating hundreds of bars or
 * points redraws the whole chart in every frame for a second and more.
 */
export const ANIMATED_POINTS_MAX = 60;

/** Whether a chart of `points` points is animated. */
export const animates = (points: number) => points <= ANIMATED_POINTS_MAX;

// Charts drawn for the first time take their turn: one is drawn at once, any other that is ready meanwhile
// waits until a frame has been shown since, so that two charts appearing together (or a chart behind a
// table) never make one long stretch without a frame.
const waiting: (() => void)[] = [];
let turnTaken = false;

function passTurn() {
  requestAnimationFrame(() =>
    setTimeout(() => {
      const next = waiting.shift();
      if (next === undefined) turnTaken = false;
      else {
        next();
        passTurn();
      }
    }),
  );
}

function drawInTurn(draw: () => void): () => void {
  if (!turnTaken) {
    turnTaken = true;
    draw();
    passTurn();
    return () => {};
  }
  waiting.push(draw);
  return () => {
    const index = waiting.indexOf(draw);
    if (index >= 0) waiting.splice(index, 1);
  };
}

export interface ChartSize {
  width: number;
  height: number;
}

/**
 * A box filling its parent that draws its chart at the box's own size, and again when the size changes.
 * The size comes from a ResizeObserver, which reports it once the page has been laid out; the chart is
 * then drawn in a task of its own. (recharts' ResponsiveContainer measures while React commits instead,
 * which forces the layout of the whole page inside the commit and draws the chart once more at once: on
 * a page that has just appeared that is one long stretch without a frame.) Charts appearing together are
 * drawn one after the other, a frame apart. Without a ResizeObserver nothing is drawn, as with
 * ResponsiveContainer. The box is marked busy until its chart is drawn.
 */
export function MeasuredChart({ children, onDrawn }: { children: (size: ChartSize) => ReactNode; onDrawn?: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<ChartSize | null>(null);

  useEffect(() => {
    const node = box.current;
    if (node === null || typeof ResizeObserver === "undefined") return;
    // The first size with room for a chart waits for its turn; sizes reported meanwhile replace it.
    let state: "unsized" | "waiting" | "shown" = "unsized";
    let leaveTurn = () => {};
    let latest: ChartSize = { width: 0, height: 0 };
    const show = () => {
      state = "shown";
      setSize((old) => (old !== null && old.width === latest.width && old.height === latest.height ? old : latest));
    };
    const observer = new ResizeObserver(([entry]) => {
      latest = { width: Math.round(entry.contentRect.width), height: Math.round(entry.contentRect.height) };
      if (state === "shown") show();
      else if (state === "unsized" && latest.width > 0 && latest.height > 0) {
        state = "waiting";
        leaveTurn = drawInTurn(show);
      }
    });
    observer.observe(node);
    return () => {
      observer.disconnect();
      leaveTurn();
    };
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
