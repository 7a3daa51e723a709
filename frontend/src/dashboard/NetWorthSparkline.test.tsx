import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { Area, AreaChart, Tooltip, XAxis, YAxis } from "recharts";
import { PRIVACY_MASK, formatCurrency, formatDate, todayIso } from "../format";
import type { NetWorthSnapshotItem } from "../store/types";
import { NetWorthSparkline } from "./NetWorthSparkline";
import { trendSeries, type TrendPoint } from "./netWorthTrend";
import { reckonedLabelWidth, tooltipStart } from "./sparklineGeometry";

const HEIGHT = 128; // the card's box, 8 rem
const day = (i: number) => {
  const date = new Date(Date.UTC(2024, 0, 1 + i));
  return date.toISOString().slice(0, 10);
};
const history = (values: readonly number[]): TrendPoint[] => values.map((net_worth, i) => ({ date: day(i), net_worth }));

// The trend as the card drew it with the chart library, at a fixed size; the reference for the sparkline.
async function libraryChart(series: TrendPoint[], width: number) {
  const { container, unmount } = render(
    <AreaChart width={width} height={HEIGHT} data={series} margin={{ top: 5, right: 10, left: 10, bottom: 0 }}>
      <XAxis dataKey="date" tickFormatter={(value) => formatDate(String(value))} tick={{ fontSize: 10, fontWeight: 700 }} tickLine={false} stroke="#a1a1aa" />
      <YAxis hide domain={["auto", "auto"]} />
      <Tooltip />
      <Area type="monotone" dataKey="net_worth" stroke="#a855f7" strokeWidth={2.5} fill="url(#networthGradient)" isAnimationActive={false} />
    </AreaChart>,
  );
  await waitFor(() => expect(container.querySelector(".recharts-cartesian-axis-line")).not.toBeNull());
  const drawn = {
    line: container.querySelector(".recharts-area-curve")?.getAttribute("d") ?? "",
    area: container.querySelector(".recharts-area-area")?.getAttribute("d") ?? "",
    axis: ["x1", "y1", "x2", "y2"].map((name) => Number(container.querySelector(".recharts-cartesian-axis-line")?.getAttribute(name))),
    labels: [...container.querySelectorAll(".recharts-cartesian-axis-tick-value")].map((t) => [Number(t.getAttribute("x")), t.textContent]),
  };
  unmount();
  return drawn;
}

function sparkline(series: TrendPoint[], width: number) {
  const { container, unmount } = render(
    <NetWorthSparkline series={series} masked={(amount) => formatCurrency(amount, "INR")} theme="dark" width={width} height={HEIGHT} />,
  );
  const svg = screen.getByTestId("net-worth-sparkline");
  const axis = svg.querySelector(":scope > line");
  const drawn = {
    line: screen.queryByTestId("net-worth-sparkline-line")?.getAttribute("d") ?? "",
    area: screen.queryByTestId("net-worth-sparkline-area")?.getAttribute("d") ?? "",
    axis: ["x1", "y1", "x2", "y2"].map((name) => Number(axis?.getAttribute(name))),
    labels: [...container.querySelectorAll("text")].map((t) => [Number(t.getAttribute("x")), t.textContent]),
  };
  unmount();
  return drawn;
}

const numbers = (path: string) => (path.match(/-?\d+(?:\.\d+)?(?:e-?\d+)?/g) ?? []).map(Number);
const commands = (path: string) => path.replace(/[^A-Za-z]/g, "");

// The fill: the curve, then along one edge back to the first point. Its edge, as the height it runs at.
function fillEdge(area: string, line: string) {
  const all = numbers(area);
  const rest = all.slice(numbers(line).length);
  return { curve: all.slice(0, numbers(line).length), edgeYs: [...new Set(rest.filter((_, i) => i % 2 === 1).map((y) => y.toFixed(2)))] };
}

// The library measures each label in the page; here, where nothing is laid out, it is given the width
// the sparkline reckons with when it cannot measure either.
beforeEach(() => {
  const measure = HTMLElement.prototype.getBoundingClientRect;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.id !== "recharts_measurement_span") return measure.call(this);
    return { width: reckonedLabelWidth(this.textContent ?? ""), height: 12, x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, toJSON: () => ({}) };
  });
});
afterEach(() => vi.restoreAllMocks());

describe("the card's trend drawn without the chart library", () => {
  const wave = Array.from({ length: 30 }, (_, i) => 250000 + Math.round(Math.sin(i / 3) * 40000 + i * 900));
  it.each([
    ["no snapshot yet: today at the current figure", [0], 600],
    ["one snapshot", [125000.5], 600],
    ["two snapshots", [1000, 1500], 600],
    ["a month of snapshots", wave, 720],
    ["a month of snapshots in a narrow window", wave, 300],
    ["only debts: the fill hangs from the top", [-500, -200, -800, -100, -450.25], 600],
    ["across zero: the fill reaches to zero", [-100, 300, 50, 20, 600, -20], 640],
    ["the same figure every day", [4200, 4200, 4200, 4200], 600],
    ["nothing yet, every day", [0, 0, 0], 600],
    ["cents apart", [0.25, 0.3, 0.1], 600],
  ] as const)("%s", async (_, values, width) => {
    const series = history(values);
    const library = await libraryChart(series, width);
    const own = sparkline(series, width);

    expect(own.axis).toEqual(library.axis);
    expect(own.labels).toEqual(library.labels.map(([x, text]) => [Math.round(Number(x) * 100) / 100, text]));
    expect(commands(own.line)).toBe(commands(library.line));
    const [mine, theirs] = [numbers(own.line), numbers(library.line)];
    expect(mine.length).toBe(theirs.length);
    mine.forEach((value, i) => expect(value).toBeCloseTo(theirs[i], 1));
    if (library.area === "") {
      expect(own.area).toBe("");
      return;
    }
    const [ownFill, libraryFill] = [fillEdge(own.area, own.line), fillEdge(library.area, library.line)];
    expect(ownFill.curve).toEqual(mine);
    expect(ownFill.edgeYs).toHaveLength(1);
    expect(Number(ownFill.edgeYs[0])).toBeCloseTo(Number(libraryFill.edgeYs[0]), 1);
  });
});

describe("the day under the pointer", () => {
  const series = history([1000, 2500.5, 1800]);

  it.each([
    ["its date and figure", false, "₹2,500.50"],
    ["the mask in privacy mode", true, PRIVACY_MASK],
  ])("shows %s, and goes when the pointer leaves", (_, privacy, figure) => {
    const masked = (amount: unknown) => (privacy ? PRIVACY_MASK : formatCurrency(amount, "INR"));
    render(<NetWorthSparkline series={series} masked={masked} theme="light" width={600} height={HEIGHT} />);
    const svg = screen.getByTestId("net-worth-sparkline");
    // The middle point stands at x 300; a little before it still picks it.
    fireEvent.mouseMove(svg, { clientX: 270, clientY: 40 });
    const tooltip = screen.getByTestId("net-worth-tooltip");
    expect(tooltip).toHaveTextContent(`${formatDate(day(1))}Net Worth : ${figure}`);
    expect(svg.querySelector("circle")?.getAttribute("cx")).toBe("300");
    fireEvent.mouseMove(svg, { clientX: 2, clientY: 40 });
    expect(screen.getByTestId("net-worth-tooltip")).toHaveTextContent(formatDate(day(0)));
    fireEvent.mouseLeave(svg);
    expect(screen.queryByTestId("net-worth-tooltip")).toBeNull();
  });

  it("keeps the tooltip inside the plot at its bottom right corner", () => {
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(80);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(30);
    render(<NetWorthSparkline series={series} masked={(amount) => formatCurrency(amount, "INR")} theme="dark" width={600} height={HEIGHT} />);
    const svg = screen.getByTestId("net-worth-sparkline");
    const axis = svg.querySelector(":scope > line");
    const [plotRight, plotBottom] = [Number(axis?.getAttribute("x2")), Number(axis?.getAttribute("y1"))];
    fireEvent.mouseMove(svg, { clientX: 599, clientY: HEIGHT - 1 });
    const [x, y] = (screen.getByTestId("net-worth-tooltip").style.transform.match(/-?\d+(?:\.\d+)?/g) ?? []).map(Number);
    expect(x + 80).toBeLessThanOrEqual(plotRight);
    expect(y + 30).toBeLessThanOrEqual(plotBottom);
    expect(y).toBeGreaterThan(plotBottom - 30 - 30); // before the point, not pushed to the top
  });

  it("lets the day go when the trend is read again with fewer days under the pointer", () => {
    const masked = (amount: unknown) => formatCurrency(amount, "INR");
    const { rerender } = render(<NetWorthSparkline series={series} masked={masked} theme="dark" width={600} height={HEIGHT} />);
    fireEvent.mouseMove(screen.getByTestId("net-worth-sparkline"), { clientX: 590, clientY: 40 });
    expect(screen.getByTestId("net-worth-tooltip")).toHaveTextContent(formatDate(day(2)));
    rerender(<NetWorthSparkline series={series.slice(0, 2)} masked={masked} theme="dark" width={600} height={HEIGHT} />);
    expect(screen.queryByTestId("net-worth-tooltip")).toBeNull();
    expect(screen.getByTestId("net-worth-sparkline-line")).toBeInTheDocument();
  });
});

describe("the trend's days", () => {
  const snapshot = (id: number, snapshot_date: string, net_worth: number): NetWorthSnapshotItem => ({
    id, snapshot_date, total_accounts: net_worth + 500, total_investments: 100, total_debts: 600, net_worth,
  });

  // "today" stands for the day the series is made.
  it.each([
    ["one day per snapshot at its net worth", [snapshot(1, "2024-03-01", 1000), snapshot(2, "2024-03-02", 900)], 5000,
      [["2024-03-01", 1000], ["2024-03-02", 900]]],
    ["a single snapshot is its own day, not today", [snapshot(1, "2024-03-01", 1000)], 5000, [["2024-03-01", 1000]]],
    ["before the first snapshot, today at the current figure", [], 5000, [["today", 5000]]],
    ["before the first summary too, today at zero", [], undefined, [["today", 0]]],
  ] as const)("%s", (_, snapshots, current, expected) => {
    const series = trendSeries(snapshots, current);
    const today = todayIso();
    expect(series).toEqual(expected.map(([date, net_worth]) => ({ date: date === "today" ? today : date, net_worth })));
  });
});

describe("where the tooltip stands beside its point", () => {
  it.each([
    // point, tooltip size, plot start, plot length, tooltip start
    ["after the point where it fits", 50, 30, 0, 200, 60],
    ["before the point near the plot's end", 180, 30, 0, 200, 140],
    ["inside the plot where neither side has room", 25, 30, 0, 40, 0],
    ["at the plot's start when it is larger than the plot", 10, 50, 0, 40, 0],
    ["after the point on a plot that starts further in", 120, 30, 100, 200, 130],
  ])("%s", (_name, at, size, start, length, expected) => {
    expect(tooltipStart(at, size, start, length)).toBe(expected);
  });
});

describe("the trend's name", () => {
  it.each([
    { values: [125000.5], name: "Net worth trend: ₹1,25,000.50 on 2024-01-01" },
    { values: [1000, 900, 1500], name: "Net worth trend from 2024-01-01 to 2024-01-03: ₹1,000.00 to ₹1,500.00" },
  ])("names the trend by its span and end figures: $name", ({ values, name }) => {
    render(<NetWorthSparkline series={history(values)} masked={(amount) => formatCurrency(amount, "INR")} theme="dark" width={600} height={HEIGHT} />);
    expect(screen.getByRole("img", { name })).toBe(screen.getByTestId("net-worth-sparkline"));
  });

  it("keeps the figures masked in its name in privacy mode", () => {
    render(<NetWorthSparkline series={history([1000, 1500])} masked={() => PRIVACY_MASK} theme="dark" width={600} height={HEIGHT} />);
    expect(screen.getByTestId("net-worth-sparkline")).toHaveAccessibleName(`Net worth trend from 2024-01-01 to 2024-01-02: ${PRIVACY_MASK} to ${PRIVACY_MASK}`);
  });
});
