import { describe, expect, it } from "vitest";
import { render, waitFor } from "@testing-library/react";
import { Bar, BarChart, CartesianGrid, Legend, Line, Tooltip, XAxis, YAxis } from "recharts";
import { plainBar } from "./plainBar";
import { SeriesBars } from "./seriesBars";

type Row = { period: string; income: number; expense: number };
const RADIUS = [4, 4, 0, 0];
const SERIES = [
  { key: "income", fill: "#10b981" },
  { key: "expense", fill: "#f43f5e" },
] as const;

const months = (count: number, value: (i: number) => [number, number]): Row[] =>
  Array.from({ length: count }, (_, i) => {
    const [income, expense] = value(i);
    return { period: `${2016 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, income, expense };
  });

// The same chart twice: with the library's bar per bar, and with the series only registered and drawn as one layer.
async function chart(rows: Row[], width: number, ownBars: boolean, domain?: [number, number]) {
  const { container } = render(
    <BarChart width={width} height={288} data={rows}>
      <CartesianGrid strokeDasharray="3 3" stroke="#27272a" />
      <XAxis dataKey="period" tick={{ fontSize: 11 }} stroke="#a1a1aa" interval={0} />
      <YAxis tick={{ fontSize: 11 }} stroke="#a1a1aa" domain={domain} allowDataOverflow={domain !== undefined} />
      <Tooltip />
      <Legend />
      {ownBars
        ? SERIES.map((s) => (
            <Line key={s.key} dataKey={s.key} stroke={s.fill} strokeOpacity={0} legendType="rect" dot={false} activeDot={false} isAnimationActive={false} />
          ))
        : SERIES.map((s) => <Bar key={s.key} dataKey={s.key} fill={s.fill} shape={plainBar(RADIUS)} isAnimationActive={false} />)}
      {ownBars && <SeriesBars rows={rows} category="period" series={SERIES} radius={RADIUS} />}
    </BarChart>,
  );
  await waitFor(() => expect(container.querySelector("path.recharts-rectangle")).not.toBeNull());
  const bars = [...container.querySelectorAll("path.recharts-rectangle")].map((p) => `${p.getAttribute("fill")} ${p.getAttribute("d")}`);
  const grid = container.querySelector(".recharts-cartesian-grid")?.innerHTML;
  const legend = container.querySelector(".recharts-legend-wrapper")?.innerHTML;
  const ticks = container.querySelectorAll(".recharts-cartesian-axis-tick").length;
  return { bars, grid, legend, ticks };
}

describe("bars drawn as one layer", () => {
  it.each([
    ["ten years of months, bars under a pixel wide", 120, 900, (i: number) => [1000 + ((i * 37) % 500), 800 + ((i * 53) % 700)]],
    ["ten years of months at the smallest window, no room for a gap between bars", 120, 520, (i: number) => [1000 + ((i * 37) % 500), 800 + ((i * 53) % 700)]],
    ["a year, wide bars with rounded tops", 12, 900, (i: number) => [i * 250.5, 3000 - i * 120]],
    ["months without income or without expenses", 24, 700, (i: number) => [i % 3 === 0 ? 0 : 1200, i % 4 === 0 ? 0 : 950.25]],
    ["a single month", 1, 600, () => [420, 133.33]],
  ] as const)("stand where the chart's own bars stand, on the same axes and legend: %s", async (_, count, width, value) => {
    const rows = months(count, value as (i: number) => [number, number]);
    const own = await chart(rows, width, true);
    const library = await chart(rows, width, false);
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
