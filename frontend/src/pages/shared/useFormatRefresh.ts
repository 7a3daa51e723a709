import { useEffect, useReducer } from "react";
import { FORMAT_CHANGED_EVENT } from "../../format";
import { useAppStore } from "../../store";

/**
 * The formatters read privacy mode and the number and date formats from local storage at each call;
 * a component that shows amounts calls this to be drawn again when any of them changes. The value
 * changes with each of them, so it can also key memoised rows.
 */
export function useFormatRefresh(): string {
  const isPrivacyMode = useAppStore((s) => s.isPrivacyMode);
  const [formatVersion, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    window.addEventListener(FORMAT_CHANGED_EVENT, bump);
    return () => window.removeEventListener(FORMAT_CHANGED_EVENT, bump);
  }, []);
  return `${isPrivacyMode ? 1 : 0}:${formatVersion}`;
}
