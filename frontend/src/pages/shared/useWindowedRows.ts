// Windowed rendering for long lists of fixed-height rows: only the rows in sight (and a few either
// side) become elements; spacers stand in for the rest so the scroll bar stays true.
import { useCallback, useLayoutEffect, useState, type UIEvent } from "react";

export interface VisibleRange {
  /** First row to render. */
  start: number;
  /** One past the last row to render. */
  end: number;
}

/** The rows that a viewport at `scrollTop` shows, widened by `overscan` rows on each side. */
export function visibleRange(
  scrollTop: number,
  viewportHeight: number,
  rowHeight: number,
  count: number,
  overscan: number,
): VisibleRange {
  if (count <= 0 || rowHeight <= 0) return { start: 0, end: 0 };
  const inSight = Math.ceil(Math.max(0, viewportHeight) / rowHeight) + 1;
  // A scroll position left over from a longer list still shows that list's last rows.
  const first = Math.min(Math.floor(Math.max(0, scrollTop) / rowHeight), Math.max(0, count - inSight));
  return {
    start: Math.max(0, first - overscan),
    end: Math.min(count, first + inSight + overscan),
  };
}

export interface WindowedRows<E extends HTMLElement> {
  /** Put on the scrolling container. */
  containerRef: (element: E | null) => void;
  onScroll: (event: UIEvent<E>) => void;
  range: VisibleRange;
  /** Heights of the spacers before and after the rendered rows, in pixels. */
  padTop: number;
  padBottom: number;
}

interface Options {
  overscan?: number;
  /** Assumed before the container is measured (and where nothing can be measured). */
  fallbackHeight?: number;
}

export function useWindowedRows<E extends HTMLElement>(
  count: number,
  rowHeight: number,
  { overscan = 8, fallbackHeight = 640 }: Options = {},
): WindowedRows<E> {
  const [element, setElement] = useState<E | null>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(0);

  useLayoutEffect(() => {
    if (!element) return;
    const measure = () => setViewportHeight(element.clientHeight);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);

  const onScroll = useCallback((event: UIEvent<E>) => setScrollTop(event.currentTarget.scrollTop), []);

  const range = visibleRange(scrollTop, viewportHeight || fallbackHeight, rowHeight, count, overscan);
  return {
    containerRef: setElement,
    onScroll,
    range,
    padTop: range.start * rowHeight,
    padBottom: Math.max(0, count - range.end) * rowHeight,
  };
}
