import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A confirmation text that clears itself after a while. A newer notice replaces the older one with
 * its own full time, and leaving the page cancels the pending timer.
 */
export function useTimedNotice(): { notice: string | null; showNotice: (text: string, ms: number) => void } {
  const [notice, setNotice] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(timer.current), []);

  const showNotice = useCallback((text: string, ms: number) => {
    clearTimeout(timer.current);
    setNotice(text);
    timer.current = setTimeout(() => setNotice(null), ms);
  }, []);

  return { notice, showNotice };
}
