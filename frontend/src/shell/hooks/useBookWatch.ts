import { useEffect } from "react";
import { BOOK_WATCH_INTERVAL_MS } from "../../store/bookWatch";

/**
 * Asks about once a second whether another program changed the book (store/bookWatch.ts), locked or
 * not, from the end of the start on. The next question waits for the answer to the last one and for what
 * it read again, so questions never pile up behind a long read.
 */
export function useBookWatch(started: boolean, checkBookChanges: () => Promise<void>): void {
  useEffect(() => {
    if (!started) return;
    let stopped = false;
    let timer: number | undefined;
    const next = () => {
      timer = window.setTimeout(async () => {
        await checkBookChanges().catch(() => undefined);
        if (!stopped) next();
      }, BOOK_WATCH_INTERVAL_MS);
    };
    next();
    return () => {
      stopped = true;
      window.clearTimeout(timer);
    };
  }, [started, checkBookChanges]);
}
