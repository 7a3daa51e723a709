// The first page after the splash draws itself in steps, top first, one step per frame. Drawn at once,
// the whole dashboard is laid out and painted in one go, a few hundred milliseconds on a loaded machine
// in which the window shows nothing new; in steps, each frame carries a part. Later visits draw at once.
import { createContext, useContext, useEffect, useState } from "react";
import { useAppStore } from "../store";

/** Answers once, for the first page after the splash, whether it may draw itself in steps. */
export const StepwiseRevealContext = createContext<() => boolean>(() => false);

/** How many of a page's `count` sections to draw now: all, or for the first screen one more per frame. */
export function useStepwiseReveal(count: number): number {
  const takeReveal = useContext(StepwiseRevealContext);
  const [shown, setShown] = useState(() => {
    if (!takeReveal()) return count;
    useAppStore.getState().setDrawingFirstScreen(true); // the list waits until the last step is drawn
    return 1;
  });
  useEffect(() => {
    if (shown >= count) {
      useAppStore.getState().setDrawingFirstScreen(false);
      return;
    }
    // The next section is drawn in a task after the frame that shows this one.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const next = () => (timer = setTimeout(() => setShown((n) => n + 1), 0));
    const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(next) : null;
    if (frame === null) next();
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown, count]);
  // Left before the last step: nothing is drawn in steps any more.
  useEffect(() => () => useAppStore.getState().setDrawingFirstScreen(false), []);
  return shown;
}
