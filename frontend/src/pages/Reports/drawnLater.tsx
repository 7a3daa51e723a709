import { useEffect, useState, type ReactNode } from "react";

/**
 * False until `frames` frames have been shown since the component appeared, then true: a part drawn a
 * frame or two later, each in a task of its own, so that a chart never holds the window in one long task.
 */
export function useAfterFrames(frames: number): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let left = frames;
    const next = () => {
      frame = requestAnimationFrame(() => {
        timer = setTimeout(() => (--left > 0 ? next() : setReady(true)));
      });
    };
    next();
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [frames]);
  return ready;
}

/** Its children, drawn `frames` frames after it appeared (see useAfterFrames). */
export function AfterFrames({ frames, children }: { frames: number; children: ReactNode }) {
  return useAfterFrames(frames) ? children : null;
}
