import type { ComponentProps } from "react";
import { CartesianGrid, useXAxisDomain } from "recharts";

/**
 * The chart's grid, drawn once the chart has placed its category axis. Until the axis registers itself
 * (a render or two after the chart first appears) the chart stands on a stand-in axis of row numbers,
 * for which the grid measures every number's text in the page, one layout each: on a chart of 120 months
 * some 80 layouts for lines that are never shown. The grid drawn afterwards is the chart's own, unchanged.
 */
export function CategoryGrid({ first, ...grid }: { first: string } & ComponentProps<typeof CartesianGrid>) {
  const domain = useXAxisDomain();
  return domain !== undefined && domain[0] === first ? <CartesianGrid {...grid} /> : null;
}
