import { useEffect } from "react";
import { STORAGE_KEYS, readLocalStorage } from "../../format/storage";

/** Raises the shield when the window loses focus (if the user asked for it) and drops it on focus. */
export function usePrivacyShield(isUnlocked: boolean, setShield: (shown: boolean) => void): void {
  useEffect(() => {
    const onBlur = () => {
      // Read at the moment of the blur, so a change in the settings page applies at once.
      if (isUnlocked && readLocalStorage(STORAGE_KEYS.blurOnUnfocus) === "true") setShield(true);
    };
    const onFocus = () => setShield(false);
    window.addEventListener("blur", onBlur);
    window.addEventListener("focus", onFocus);
    return () => {
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("focus", onFocus);
    };
  }, [isUnlocked, setShield]);
}
