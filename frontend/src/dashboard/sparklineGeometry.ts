// Where a sparkline's points, curve, fill and date labels go in a box of a given size. Points are spread
// evenly from the plot's left edge to its right edge (a single point in the middle). Values run up the
// plot over a range of five round steps around them, the range the card's trend has always been drawn
// in, so that a small change does not look like a cliff.

export interface PlotSize {
  width: number;
  height: number;
}

// Room around the plot: a little above, the sides for the outer labels, and the date axis below.
const MARGIN = { top: 5, right: 10, bottom: 30, left: 10 } as const;

/** The date labels' font size, and where they stand below the axis (px). */
export const LABEL_FONT_PX = 10;
export const LABEL_OFFSET_PX = 8;
// Where labels cannot be measured, each character is reckoned a little wider than a bold digit (0.56 em).
const LABEL_CHAR_EM = 0.6;
const LABEL_GAP_PX = 5;

export interface SparklinePoint {
  x: number;
  y: number;
}

export interface SparklineLabel {
  index: number;
  x: number;
}

export interface SparklineGeometry {
  plot: { left: number; right: number; top: number; bottom: number };
  points: SparklinePoint[];
  /** The curve; empty with fewer than two points, which draw nothing. */
  line: string;
  /** The curve closed along the fill's edge: zero, or the plot's edge nearer to it when zero is off it. */
  area: string;
  /** The labels that fit whole in the box side by side, the last one moved in to fit. */
  labels: SparklineLabel[];
}

const px = (value: number) => Math.round(value * 100) / 100;

// Floating-point noise off a quotient before it is rounded up (0.15 / 0.05 is 3.0000000000000004).
const clean = (value: number) => Number(value.toPrecision(12));

const STEPS = 5;

/** Five steps of 1 around a single figure (0 at the bottom); a fraction under 1 in steps of its first digit. */
function singleValueRange(value: number): [number, number] {
  let [middle, step] = [value, 1];
  if (value === 0) middle = 2;
  else if (!Number.isInteger(value) && Math.abs(value) < 1) {
    step = 10 ** Math.floor(Math.log10(Math.abs(value)));
    middle = Math.floor(value / step) * step;
  } else if (!Number.isInteger(value)) middle = Math.floor(value);
  return [clean(middle - 2 * step), clean(middle + 2 * step)];
}

// A round step at least `rough`: its leading digits a multiple of 0.05 (0.1 under 10), `larger` units up.
function roundStep(rough: number, larger: number): number {
  const magnitude = 10 ** (Math.floor(Math.log10(rough)) + 1);
  const parts = magnitude === 10 ? 10 : 20;
  return clean(((Math.ceil(clean((rough / magnitude) * parts)) + larger) * magnitude) / parts);
}

/** The range the values are drawn in: five round steps that hold them all, with 0 on a step when it is among them. */
function valueRange(values: readonly number[]): [number, number] {
  let low = Infinity;
  let high = -Infinity;
  for (const value of values) {
    low = Math.min(low, value);
    high = Math.max(high, value);
  }
  if (low === high) return singleValueRange(low);
  // A step grows with every try until it covers the values; the bound only keeps odd figures from hanging the page.
  for (let larger = 0; larger < 100 && Number.isFinite(high - low); larger++) {
    const step = roundStep((high - low) / (STEPS - 1), larger);
    const centre = (low + high) / 2;
    const middle = low <= 0 && high >= 0 ? 0 : clean(centre - (centre % step));
    let below = Math.ceil(clean((middle - low) / step));
    let above = Math.ceil(clean((high - middle) / step));
    const spare = STEPS - (below + above + 1);
    if (spare < 0) continue;
    if (high > 0) above += spare;
    else below += spare;
    return [clean(middle - below * step), clean(middle + above * step)];
  }
  return [low, high];
}

// Monotone cubic tangents (Steffen's method): the curve passes through every point and never overshoots
// between two of them, so a day's figure is never drawn above or below both of its neighbours.
function tangents(points: readonly SparklinePoint[]): number[] {
  const last = points.length - 1;
  const slope = (i: number) => (points[i + 1].y - points[i].y) / (points[i + 1].x - points[i].x);
  const result = new Array<number>(points.length).fill(0);
  for (let i = 1; i < last; i++) {
    const [before, after] = [slope(i - 1), slope(i)];
    const [left, right] = [points[i].x - points[i - 1].x, points[i + 1].x - points[i].x];
    const weighted = (before * right + after * left) / (left + right);
    result[i] = (Math.sign(before) + Math.sign(after)) * Math.min(Math.abs(before), Math.abs(after), Math.abs(weighted) / 2) || 0;
  }
  result[0] = (3 * slope(0) - result[1]) / 2;
  result[last] = (3 * slope(last - 1) - result[last - 1]) / 2;
  return result;
}

function curve(points: readonly SparklinePoint[]): string {
  if (points.length < 2) return "";
  const [first, second] = points;
  if (points.length === 2) return `M${px(first.x)},${px(first.y)}L${px(second.x)},${px(second.y)}`;
  const slopes = tangents(points);
  let path = `M${px(first.x)},${px(first.y)}`;
  for (let i = 0; i + 1 < points.length; i++) {
    const [from, to] = [points[i], points[i + 1]];
    const third = (to.x - from.x) / 3;
    path += `C${px(from.x + third)},${px(from.y + third * slopes[i])},${px(to.x - third)},${px(to.y - third * slopes[i + 1])},${px(to.x)},${px(to.y)}`;
  }
  return path;
}

/** A label's width when it cannot be measured. */
export const reckonedLabelWidth = (text: string) => text.length * LABEL_CHAR_EM * LABEL_FONT_PX;

// From the last label back: each shows where it fits whole with room to the one after it.
function fittingLabels(
  points: readonly SparklinePoint[],
  labels: readonly string[],
  [left, right]: [number, number],
  labelWidth: (text: string) => number,
): SparklineLabel[] {
  const shown: SparklineLabel[] = [];
  let end = right;
  for (let i = points.length - 1; i >= 0; i--) {
    const half = labelWidth(labels[i]) / 2;
    const x = i === points.length - 1 ? Math.min(points[i].x, end - half) : points[i].x;
    if (x - half < left || x + half > end) continue;
    shown.unshift({ index: i, x: px(x) });
    end = x - half - LABEL_GAP_PX;
  }
  return shown;
}

export function sparklineGeometry(
  values: readonly number[],
  labels: readonly string[],
  { width, height }: PlotSize,
  labelWidth: (text: string) => number = reckonedLabelWidth,
): SparklineGeometry {
  const plot = { left: MARGIN.left, right: width - MARGIN.right, top: MARGIN.top, bottom: height - MARGIN.bottom };
  const [low, high] = valueRange(values);
  const y = (value: number) => plot.bottom - ((value - low) / (high - low)) * (plot.bottom - plot.top);
  const step = values.length > 1 ? (plot.right - plot.left) / (values.length - 1) : 0;
  const points = values.map((value, i) => ({
    x: values.length > 1 ? plot.left + i * step : (plot.left + plot.right) / 2,
    y: y(value),
  }));
  const drawable = step > 0 ? points : [];
  const line = curve(drawable);
  const base = px(y(Math.min(Math.max(0, low), high)));
  const area = line && `${line}L${px(drawable[drawable.length - 1].x)},${base}L${px(drawable[0].x)},${base}Z`;
  return { plot, points, line, area, labels: fittingLabels(points, labels, [0, width], labelWidth) };
}

/** The index of the point nearest to `x` across the plot. */
export function nearestPoint(geometry: SparklineGeometry, x: number): number {
  const { points } = geometry;
  if (points.length < 2) return 0;
  const step = points[1].x - points[0].x;
  if (step <= 0) return 0;
  return Math.min(points.length - 1, Math.max(0, Math.round((x - points[0].x) / step)));
}

// How far the tooltip keeps from the point it tells of.
const TOOLTIP_OFFSET_PX = 10;

/**
 * Where a tooltip of `size` starts along one axis, for a point at `at` on a plot running from `start` for
 * `length`: after the point, or before it when it would run past the plot's end, and inside the plot
 * where it fits.
 */
export function tooltipStart(at: number, size: number, start: number, length: number): number {
  const after = at + TOOLTIP_OFFSET_PX;
  const place = after + size > start + length ? at - size - TOOLTIP_OFFSET_PX : after;
  return size <= length ? Math.max(Math.min(place, start + length - size), start) : Math.max(place, start);
}
