import { useEffect } from "react";

export const UPDATE_CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;

/**
 * Re-checks for an update every 6 hours while unlocked. Start-up and unlock already run one check each,
 * so the first periodic run comes a full interval after unlocking.
 */
export function useUpdateCheck(isUnlocked: boolean, checkForAppUpdate: () => unknown): void {
  useEffect(() => {
    if (!isUnlocked) return;
    const timer = setInterval(() => void checkForAppUpdate(), UPDATE_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [isUnlocked, checkForAppUpdate]);
}
