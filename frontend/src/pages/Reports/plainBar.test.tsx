import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { Rectangle } from "recharts";
import { barPath, plainBar } from "./plainBar";

const TOP: [number, number, number, number] = [4, 4, 0, 0];
// The library's own outline of the same bar, without its blanks.
const libraryPath = (x: number, y: number, width: number, height: number, radius: typeof TOP) => {
  const { container } = render(
    <svg>
      <Rectangle x={x} y={y} width={width} height={height} radius={radius} />
    </svg>,
  );
  return container.querySelector("path")?.getAttribute("d")?.replace(/\s+/g, "") ?? null;
};

describe("a plain bar", () => {
  it.each([
    ["a tall bar", 10.123456, 20, 12.5, 180.33333],
    ["a bar lower than its corners", 3, 200, 9, 2.5],
    ["a bar drawn upwards from below", 5, 100, 8, -40],
    ["a bar one pixel wide", 0.5, 50, 1, 60],
  ])("is outlined as the chart's own rectangle: %s", (_, x, y, width, height) => {
    expect(barPath(x, y, width, height, TOP).replace(/\s+/g, "")).toBe(libraryPath(x, y, width, height, TOP));
  });

  it("draws nothing for a bar of no height, and the bar's fill otherwise", () => {
    const Bar = plainBar(TOP);
    const props = (height: number) => ({ x: 1, y: 2, width: 8, height, fill: "#10b981" }) as Parameters<typeof Bar>[0];
    const { container, rerender } = render(<svg>{Bar(props(0))}</svg>);
    expect(container.querySelector("path")).toBeNull();
    rerender(<svg>{Bar(props(30))}</svg>);
    expect(container.querySelector("path")?.getAttribute("fill")).toBe("#10b981");
  });
});
