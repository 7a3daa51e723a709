import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, waitFor } from "@testing-library/react";
import { Bar, BarChart, CartesianGrid, Legend, Line, Tooltip, XAxis, YAxis, type Margin } from "recharts";
import { plainBar } from "./plainBar";
import { SeriesBars, UNDRAWN } from "./seriesBars";
import { AfterFrames } from "./drawnLater";
import { CategoryGrid } from "./categoryGrid";
import { ChartAboveLegend } from "./legendBelow";
import { PeriodTick } from "./IncomeExpenseTab";

type Row = { period: string; income: number; expense: number };
const RADIUS = [4, 4, 0, 0];
const SERIES = [
  { key: "income", name: "Income", fill: "#10b981" },
  { key: "expense", name: "Expense", fill: "#f43f5e" },
] as const;
const HEIGHT = 288;
// The legend's height as the web view lays it out, for the chart's own legend and for the one below it.
const LEGEND_HEIGHT = 24;

// The layout the test environment lacks: the chart's box reported at its size, the legend at its height.
beforeEach(() => {
  const laidOut = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("recharts-legend-wrapper") ? LEGEND_HEIGHT : laidOut.get!.call(this);
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});
function layOut(width: number) {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly report: ResizeObserverCallback) {}
      observe(target: Element) {
        const legend = target.classList.contains("recharts-legend-wrapper");
        const contentRect = legend ? { width: width - 10, height: LEGEND_HEIGHT } : { width, height: HEIGHT };
        setTimeout(() => this.report([{ target, contentRect } as ResizeObserverEntry], this as unknown as ResizeObserver));
      }
      unobserve() {}
      disconnect() {}
    },
  );
}

const months = (count: number, value: (i: number) => [number, number]): Row[] =>
  Array.from({ length: count }, (_, i) => {
    const [income, expense] = value(i);
    return { period: `${2016 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, income, expense };
  });

// The same chart twice: with the library's bar per bar, grid, tooltip and legend, and as a long trend draws it: the
// series only registered and drawn as one layer, the grid once the axis is placed, the tooltip a few frames later,
// the legend laid out below the chart by the page.
async function chart(rows: Row[], width: number, ownBars: boolean, domain?: [number, number], interval = 0) {
  const tooltip = <Tooltip formatter={(value, name) => [`$${value}`, name]} />;
  const drawn = (height: number, margin?: Margin) => (
    <BarChart width={width} height={height} margin={margin} data={rows}>
      {ownBars ? <CategoryGrid first={rows[0].period} strokeDasharray="3 3" stroke="#27272a" /> : <CartesianGrid strokeDasharray="3 3" stroke="#27272a" />}
      <XAxis dataKey="period" tick={ownBars ? PeriodTick : { fontSize: 11 }} stroke="#a1a1aa" interval={interval} />
      <YAxis tick={{ fontSize: 11 }} stroke="#a1a1aa" domain={domain} allowDataOverflow={domain !== undefined} />
      {ownBars ? <AfterFrames frames={2}>{tooltip}</AfterFrames> : tooltip}
      {!ownBars && <Legend />}
      {ownBars
        ? SERIES.map((s) => (
            <Line key={s.key} dataKey={s.key} name={s.name} stroke={s.fill} strokeOpacity={0} legendType="rect" dot={false} activeDot={false} isAnimationActive={false} shape={UNDRAWN} />
          ))
        : SERIES.map((s) => <Bar key={s.key} dataKey={s.key} name={s.name} fill={s.fill} shape={plainBar(RADIUS)} isAnimationActive={false} />)}
      {ownBars && <SeriesBars rows={rows} category="period" series={SERIES} radius={RADIUS} />}
    </BarChart>
  );
  layOut(width);
  const { container, unmount } = render(
    ownBars ? (
      <div style={{ position: "relative" }}>
        <ChartAboveLegend series={SERIES}>{({ height, margin }) => drawn(height, margin)}</ChartAboveLegend>
      </div>
    ) : (
      drawn(HEIGHT)
    ),
  );
  await waitFor(() => expect(container.querySelector("path.recharts-rectangle")).not.toBeNull());
  const bars = [...container.querySelectorAll("path.recharts-rectangle")].map((p) => `${p.getAttribute("fill")} ${p.getAttribute("d")}`);
  const grid = container.querySelector(".recharts-cartesian-grid")?.innerHTML;
  const legend = container.querySelector(".recharts-legend-wrapper")?.innerHTML;
  const ticks = container.querySelectorAll(".recharts-cartesian-axis-tick").length;
  // Every label where it stands, in its own font, colour and class (only the width a text never uses may go).
  const labels = [...container.querySelectorAll(".recharts-xAxis-tick-labels text")].map((text) =>
    ["x", "y", "fill", "font-size", "style", "class", "text-anchor", "stroke"].map((name) => text.getAttribute(name)).join(" ") + " " + text.innerHTML,
  );
  // The tooltip as the keyboard opens it: the chart's surface focused (the first month), the next reached by arrow keys.
  const surface = container.querySelector<SVGElement>(".recharts-surface[tabindex]")!;
  surface.focus();
  expect(document.activeElement).toBe(surface);
  const tip: (string | null)[] = [];
  for (let i = 0; i < Math.min(rows.length, 3); i++) {
    if (i > 0) fireEvent.keyDown(surface, { key: "ArrowRight" });
    await waitFor(() => expect(container.querySelector(".recharts-tooltip-label")?.textContent).toBe(rows[i].period));
    tip.push(...[...container.querySelectorAll(".recharts-tooltip-item")].map((item) => item.textContent));
  }
  unmount();
  return { bars, grid, legend, ticks, labels, tip };
}

describe("bars drawn as one layer", () => {
  it.each([
    ["ten years of months, bars under a pixel wide", 120, 900, (i: number) => [1000 + ((i * 37) % 500), 800 + ((i * 53) % 700)]],
    ["ten years of months at the smallest window, no room for a gap between bars", 120, 520, (i: number) => [1000 + ((i * 37) % 500), 800 + ((i * 53) % 700)]],
    ["a year, wide bars with rounded tops", 12, 900, (i: number) => [i * 250.5, 3000 - i * 120]],
    ["months without income or without expenses", 24, 700, (i: number) => [i % 3 === 0 ? 0 : 1200, i % 4 === 0 ? 0 : 950.25]],
    ["a single month", 1, 600, () => [420, 133.33]],
    ["ten years of months with every seventh labelled", 120, 900, (i: number) => [1000 + ((i * 37) % 500), 800 + ((i * 53) % 700)], 6],
  ] as const)("stand where the chart's own bars stand, on the same axes and legend: %s", async (_, count, width, value, interval: number = 0) => {
    const rows = months(count, value as (i: number) => [number, number]);
    const own = await chart(rows, width, true, undefined, interval);
    const library = await chart(rows, width, false, undefined, interval);
    expect(own.bars.length).toBeGreaterThan(0);
    expect(own).toEqual(library);
  });

  it.each([
    ["above zero: from its bottom", [500, 2000], (i: number) => [1000 + i * 50, 800 + i * 30]],
    ["below zero: from its top", [-2000, -500], (i: number) => [-1000 - i * 50, -800 - i * 30]],
  ] as const)("grow from the end of an axis that leaves zero out, %s", async (_, domain, value) => {
    const rows = months(6, value as (i: number) => [number, number]);
    const own = await chart(rows, 700, true, [...domain]);
    const library = await chart(rows, 700, false, [...domain]);
    expect(own.bars.length).toBeGreaterThan(0);
    expect(own).toEqual(library);
  });
});
