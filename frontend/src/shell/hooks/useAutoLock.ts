import { useEffect, useRef } from "react";
import { STORAGE_KEYS, readLocalStorage } from "../../format/storage";

const DEFAULT_MINUTES = 5;
const ACTIVITY_EVENTS = ["mousedown", "mousemove", "keydown", "scroll", "touchstart"] as const;

/** The idle time before locking, in ms, or null for never. Read once each time the auto-lock starts. */
export function autoLockDelayMs(stored: string | null): number | null {
  if (stored === null) return DEFAULT_MINUTES * 60_000;
  const minutes = Number.parseInt(stored, 10);
  return Number.isNaN(minutes) || minutes <= 0 ? null : minutes * 60_000;
}

/** Locks after the stored number of idle minutes while `active` (unlocked with a PIN set). */
export function useAutoLock(active: boolean, onIdle: () => void): void {
  const idleHandler = useRef(onIdle);
  idleHandler.current = onIdle;

  useEffect(() => {
    if (!active) return;
    const delay = autoLockDelayMs(readLocalStorage(STORAGE_KEYS.autolockMinutes));
    if (delay === null) return;

    let timer: ReturnType<typeof setTimeout> | undefined;
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => idleHandler.current(), delay);
    };
    arm();
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, arm, { passive: true });
    return () => {
      clearTimeout(timer);
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, arm);
    };
  }, [active]);
}
