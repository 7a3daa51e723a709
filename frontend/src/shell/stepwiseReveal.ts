// The first page after the splash draws itself in steps, top first, one step per frame. Drawn at once,
// the whole dashboard is laid out and painted in one go, a few hundred milliseconds on a loaded machine
// in which the window shows nothing new; in steps, each frame carries a part. A part that draws itself
// later (a chart, sized once the page is laid out) holds the next step back until it has drawn, so that
// it gets a task of its own too. Later visits draw at once.
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useAppStore } from "../store";

// A step that took less than this, from its start to the frame after it, is followed by a double one.
const QUICK_STEP_MS = 80;

/** Answers once, for the first page after the splash, whether it may draw itself in steps. */
export const StepwiseRevealContext = createContext<() => boolean>(() => false);

/** Inside a page drawn in steps: takes a hold on the next step; the returned function lets it go. */
export const RevealHoldContext = createContext<(() => () => void) | null>(null);

export interface StepwiseReveal {
  /** How many of the page's sections to draw now. */
  shown: number;
  /** For RevealHoldContext: null once nothing is drawn in steps any more. */
  hold: (() => () => void) | null;
}

/** A page's `count` sections: all at once, or for the first screen one more per frame. */
export function useStepwiseReveal(count: number): StepwiseReveal {
  const takeReveal = useContext(StepwiseRevealContext);
  const [shown, setShown] = useState(() => (takeReveal() ? 1 : count));
  const [complete, setComplete] = useState(shown >= count);
  // The list's whole reads wait until the last step is drawn, or until the page is left before it. Armed
  // as the page is committed, before the root's effects let the start-up's list read go.
  useLayoutEffect(() => {
    useAppStore.getState().setDrawingFirstScreen(!complete);
    return () => useAppStore.getState().setDrawingFirstScreen(false);
  }, [complete]);
  const stepBegan = useRef(performance.now());
  // Holds are counted at once (a part takes its hold while React commits it, before any frame), and a
  // hold let go makes the page look again.
  const holds = useRef(0);
  const [letGo, setLetGo] = useState(0);
  const hold = useCallback(() => {
    holds.current += 1;
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      holds.current -= 1;
      setLetGo((n) => n + 1);
    };
  }, []);

  useEffect(() => {
    if (complete) return;
    if (shown >= count) {
      if (holds.current > 0) return; // looked at again when a hold is let go
      setComplete(true);
      return;
    }
    // The next section is drawn in a task after the frame that shows this one, unless a part holds it;
    // when this step was quick (a fast or idle machine), the next one draws two sections. The last step
    // completes the page in the same drawing: there is nothing left for a part in it to hold back.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const next = () =>
      (timer = setTimeout(() => {
        if (holds.current > 0) return;
        const stride = performance.now() - stepBegan.current < QUICK_STEP_MS ? 2 : 1;
        stepBegan.current = performance.now();
        const target = Math.min(count, shown + stride);
        setShown(target);
        if (target >= count) setComplete(true);
      }, 0));
    const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(next) : null;
    if (frame === null) next();
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [complete, shown, count, letGo]);
  return { shown, hold: complete ? null : hold };
}

// A part that has not drawn itself by then (its box never got a size) lets the page go on all the same.
const HOLD_LIMIT_MS = 1000;

/** For a part that draws itself later: holds the page's next step until `drawn` turns true. */
export function useRevealHold(drawn: boolean) {
  const hold = useContext(RevealHoldContext);
  useLayoutEffect(() => {
    if (hold === null || drawn) return;
    const letGo = hold();
    const limit = setTimeout(letGo, HOLD_LIMIT_MS);
    return () => {
      clearTimeout(limit);
      letGo();
    };
  }, [hold, drawn]);
}
