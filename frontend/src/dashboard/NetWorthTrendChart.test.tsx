import { afterEach, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { NetWorthTrendChart } from "./NetWorthTrendChart";

// A ResizeObserver that reports only when the test says so.
function stubObserver() {
  const observers: { report: ResizeObserverCallback; target?: Element }[] = [];
  vi.stubGlobal(
    "ResizeObserver",
    class {
      private readonly entry: { report: ResizeObserverCallback; target?: Element };
      constructor(report: ResizeObserverCallback) {
        this.entry = { report };
        observers.push(this.entry);
      }
      observe(target: Element) {
        this.entry.target = target;
      }
      unobserve() {}
      disconnect() {
        observers.splice(observers.indexOf(this.entry), 1);
      }
    },
  );
  return (width: number, height: number) =>
    act(() => {
      for (const { report, target } of observers)
        report([{ target, contentRect: { width, height } } as ResizeObserverEntry], {} as ResizeObserver);
    });
}

const boxSize = (width: number, height: number) =>
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width, height } as DOMRect);

const chart = () => (
  <NetWorthTrendChart series={[{ date: "2024-03-01", net_worth: 1000 }, { date: "2024-03-02", net_worth: 1500 }]} masked={String} theme="dark" />
);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("draws the trend in the commit that lays its box out, and again at each new size", () => {
  const report = stubObserver();
  boxSize(640.4, 128);
  render(chart());
  // Drawn with no report of the observer: in the same frame as its card.
  const svg = screen.getByTestId("net-worth-sparkline");
  expect([svg.getAttribute("width"), svg.getAttribute("height")]).toEqual(["640", "128"]);
  expect(svg.parentElement?.closest('[aria-busy="true"]')).toBeNull();

  report(500, 128);
  expect(screen.getByTestId("net-worth-sparkline").getAttribute("width")).toBe("500");
});

it("waits, marked busy, for a box that has no size yet", () => {
  const report = stubObserver();
  boxSize(0, 0);
  const { container } = render(chart());
  expect(screen.queryByTestId("net-worth-sparkline")).toBeNull();
  expect(container.firstElementChild).toHaveAttribute("aria-busy", "true");

  report(640, 128);
  expect(screen.getByTestId("net-worth-sparkline").getAttribute("width")).toBe("640");
  expect(container.firstElementChild).not.toHaveAttribute("aria-busy");
});
