import { useEffect } from "react";
import { STORAGE_KEYS, readLocalStorage } from "../../format/storage";

/**
 * Opens the quick-setup wizard on first use: start-up finished, unlocked, the wizard never completed and
 * no account yet. It only opens; closing is the wizard's own business. `openWizard` must be stable.
 */
export function useWizardAutoOpen(
  isLoading: boolean,
  isUnlocked: boolean,
  accountCount: number,
  openWizard: () => void,
): void {
  useEffect(() => {
    if (isLoading || !isUnlocked || accountCount !== 0) return;
    if (readLocalStorage(STORAGE_KEYS.wizardCompleted) === "true") return;
    openWizard();
  }, [isLoading, isUnlocked, accountCount, openWizard]);
}
