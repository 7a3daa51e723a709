import { DefaultZIndexes, ZIndexLayer, usePlotArea, useXAxisDomain, useXAxisScale, useYAxisDomain, useYAxisScale } from "recharts";
import { barPath } from "./plainBar";
import { useAfterFrames } from "./drawnLater";

// The chart's own spacing of grouped bars: a tenth of the band on either side, 4 px between the bars.
const CATEGORY_GAP_SHARE = 0.1;
const BAR_GAP_PX = 4;

/** Where each of `count` grouped bars stands within a band of `bandSize`, and how wide it is, as the chart places them. */
export function barSlots(bandSize: number, count: number): { offset: number; size: number }[] {
  const outer = bandSize * CATEGORY_GAP_SHARE;
  const gap = bandSize - 2 * outer - (count - 1) * BAR_GAP_PX <= 0 ? 0 : BAR_GAP_PX;
  let size = (bandSize - 2 * outer - (count - 1) * gap) / count;
  if (size > 1) size = Math.round(size);
  return Array.from({ length: count }, (_, i) => ({ offset: outer + (size + gap) * i, size }));
}

// The value bars grow from: zero when the axis spans it, else the end of the axis nearest to it.
function baseValue(domain: readonly unknown[] | undefined): number {
  const [a, b] = (domain ?? [0, 0]).map(Number);
  const low = Math.min(a, b);
  const high = Math.max(a, b);
  if (low <= 0 && high >= 0) return 0;
  return high < 0 ? high : low;
}

/** The shape of a line that only registers its series with the chart: no path at all, not even an invisible one. */
export const UNDRAWN = () => null;

export interface BarSeries<Row> {
  key: keyof Row & string;
  fill: string;
}

/**
 * Grouped bars drawn as one layer of plain paths, inside a chart whose axes, grid and tooltip the chart
 * draws itself (each series registered there by a line that is not drawn: shape UNDRAWN); a legend is the
 * chart's or, for the trend, the page's own (legendBelow.tsx). The chart's own bar is
 * a component per bar, which a chart of hundreds of bars spends a few hundred milliseconds on in one task;
 * these are the same outlines at the same places, in the layer the chart draws its bars in. They are drawn
 * in the task after the frame that shows the chart's axes, so that neither drawing holds the window long.
 */
export function SeriesBars<Row extends object>({
  rows,
  category,
  series,
  radius,
}: {
  rows: readonly Row[];
  category: keyof Row & string;
  series: readonly BarSeries<Row>[];
  radius: readonly number[];
}) {
  const x = useXAxisScale();
  const y = useYAxisScale();
  const categories = useXAxisDomain();
  const values = useYAxisDomain();
  const plot = usePlotArea();
  const ready = useAfterFrames(1);
  if (!ready) return null;
  if (!x || !y || !plot || !categories || categories.length === 0 || rows.length === 0) return null;
  const slots = barSlots(plot.width / categories.length, series.length);
  const base = y(baseValue(values));
  if (base === undefined) return null;
  return (
    <ZIndexLayer zIndex={DefaultZIndexes.bar}>
      <g className="recharts-layer recharts-bar">
        {series.map((s, i) => (
          <g key={s.key} className="recharts-layer recharts-bar-rectangles">
            {rows.map((row, index) => {
              const start = x(row[category]);
              const top = y(row[s.key]);
              if (start === undefined || top === undefined) return null;
              const height = base - top;
              const { offset, size } = slots[i];
              if (!size || !height || !Number.isFinite(start) || !Number.isFinite(top)) return null;
              return <path key={index} className="recharts-rectangle" fill={s.fill} d={barPath(start + offset, top, size, height, radius)} />;
            })}
          </g>
        ))}
      </g>
    </ZIndexLayer>
  );
}
