import { useCallback, useState } from "react";
import { MeasuredChart } from "../pages/shared/MeasuredChart";
import { useRevealHold } from "../shell/stepwiseReveal";
import type { NetWorthTrendChartProps } from "./netWorthTrend";
import { NetWorthSparkline } from "./NetWorthSparkline";

/**
 * The snapshot trend at its box's size, drawn once the page is laid out. On the first screen the page's
 * next part waits until it has drawn.
 */
export function NetWorthTrendChart(props: NetWorthTrendChartProps) {
  const [drawn, setDrawn] = useState(false);
  useRevealHold(drawn);
  const onDrawn = useCallback(() => setDrawn(true), []);
  return <MeasuredChart onDrawn={onDrawn}>{(size) => <NetWorthSparkline {...props} {...size} />}</MeasuredChart>;
}
