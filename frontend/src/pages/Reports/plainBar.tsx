import type { BarShapeProps } from "recharts";

// Four decimals, as the chart library writes its coordinates.
const r4 = (n: number) => {
  const rounded = Math.round(n * 10000) / 10000;
  return Object.is(rounded, -0) ? 0 : rounded;
};

/**
 * The outline of a bar with rounded corners ([top left, top right, bottom right, bottom left], each at most
 * half the bar's width and height), drawn exactly as the chart's own rectangle draws it.
 */
export function barPath(x: number, y: number, width: number, height: number, radius: readonly number[]): string {
  const w = r4(width);
  const h = r4(height);
  const max = Math.min(Math.abs(w) / 2, Math.abs(h) / 2);
  if (max <= 0) return `M ${r4(x)},${r4(y)} h ${r4(width)} v ${r4(height)} h ${r4(-width)} Z`;
  const [tl, tr, br, bl] = [0, 1, 2, 3].map((i) => Math.min(radius[i] ?? 0, max));
  const ys = h >= 0 ? 1 : -1;
  const xs = w >= 0 ? 1 : -1;
  const sweep = (h >= 0 && w >= 0) || (h < 0 && w < 0) ? 1 : 0;
  const arc = (r: number, ex: number, ey: number) => (r > 0 ? `A ${r4(r)},${r4(r)},0,0,${sweep},${r4(ex)},${r4(ey)}` : "");
  return (
    `M${r4(x)},${r4(y + ys * tl)}` +
    arc(tl, x + xs * tl, y) +
    `L ${r4(x + width - xs * tr)},${r4(y)}` +
    arc(tr, x + width, y + ys * tr) +
    `L ${r4(x + width)},${r4(y + height - ys * br)}` +
    arc(br, x + width - xs * br, y + height) +
    `L ${r4(x + xs * bl)},${r4(y + height)}` +
    arc(bl, x, y + height - ys * bl) +
    "Z"
  );
}

/**
 * A bar drawn as one plain path. The chart's own rectangle is a component with its own state that measures
 * its outline once it is in the page; for a chart of hundreds of bars that work holds the window for a
 * moment, while the bars never animate or change shape once drawn.
 */
export function plainBar(radius: readonly number[]) {
  return function PlainBar({ x, y, width, height, fill }: BarShapeProps) {
    if (!width || !height || !Number.isFinite(x) || !Number.isFinite(y)) return null;
    return <path className="recharts-rectangle" fill={fill} d={barPath(x, y, width, height, radius)} />;
  };
}
