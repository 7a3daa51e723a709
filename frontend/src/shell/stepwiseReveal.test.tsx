import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { useState } from "react";
import { renderToString } from "react-dom/server";
import { useAppStore } from "../store";
import { resetStore } from "../test/testStore";
import { RevealHoldContext, StepwiseRevealContext, useRevealHold, useStepwiseReveal } from "./stepwiseReveal";

const listReadsWait = () => useAppStore.session.firstScreen.untilDrawn() !== null;

// A late part: holds the page's next step until the test says it has drawn.
let drawLatePart: () => void = () => {};
function LatePart() {
  const [drawn, setDrawn] = useState(false);
  drawLatePart = () => setDrawn(true);
  useRevealHold(drawn);
  return <p>late part</p>;
}

function Page({ count }: { count: number }) {
  const { shown, hold } = useStepwiseReveal(count);
  return (
    <div data-testid="page" aria-busy={hold !== null || undefined}>
      {Array.from({ length: shown }, (_, i) => (
        <p key={i}>part {i + 1}</p>
      ))}
      <RevealHoldContext.Provider value={hold}>{shown >= 2 && <LatePart />}</RevealHoldContext.Provider>
    </div>
  );
}

const parts = () => screen.queryAllByText(/^part /).length;

afterEach(() => {
  vi.useRealTimers();
  resetStore();
});

describe("drawing the first screen in steps", () => {
  it("draws a page at once unless it is the first after the splash", () => {
    resetStore();
    render(<Page count={3} />);
    expect(parts()).toBe(3);
    expect(screen.getByTestId("page").getAttribute("aria-busy")).toBeNull();
  });

  it("holds the list's reads only once the page is committed: a rendering that is thrown away holds nothing", () => {
    resetStore();
    renderToString(
      <StepwiseRevealContext.Provider value={() => true}>
        <Page count={3} />
      </StepwiseRevealContext.Provider>,
    );
    expect(listReadsWait()).toBe(false);
  });

  it("draws more parts frame by frame, waits for a late part, and holds the list's whole reads until done", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
    const frames = (n: number) => act(() => vi.advanceTimersByTimeAsync(n * 16));
    resetStore();
    let asked = 0;
    render(
      <StepwiseRevealContext.Provider value={() => asked++ === 0}>
        <Page count={4} />
      </StepwiseRevealContext.Provider>,
    );
    expect(parts()).toBe(1);
    expect(listReadsWait()).toBe(true);
    // A quick step (every step is, here) is followed by a double one.
    await frames(2);
    expect(parts()).toBe(3);
    // The late part came with part 2 and holds part 4 back for as long as it has not drawn.
    await frames(20);
    expect(parts()).toBe(3);
    expect(screen.getByTestId("page").getAttribute("aria-busy")).toBe("true");
    act(() => drawLatePart());
    await frames(2);
    expect(parts()).toBe(4);
    expect(screen.getByTestId("page").getAttribute("aria-busy")).toBeNull();
    expect(listReadsWait()).toBe(false);
  });
});
