import { createContext, useContext, useEffect, useMemo, useRef } from "react";

/** Delayed actions of the settings page; whatever is still pending when the page goes away is cancelled. */
export interface TimerRegistry {
  schedule: (action: () => void, delayMs: number) => void;
}

export function useTimerRegistry(): TimerRegistry {
  const pending = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const timers = pending.current;
    return () => {
      timers.forEach((timer) => clearTimeout(timer));
      timers.clear();
    };
  }, []);
  return useMemo(
    () => ({
      schedule(action, delayMs) {
        const timer = setTimeout(() => {
          pending.current.delete(timer);
          action();
        }, delayMs);
        pending.current.add(timer);
      },
    }),
    [],
  );
}

export const SettingsTimersContext = createContext<TimerRegistry | null>(null);

/** The page's registry, for every section that shows a passing message or closes something later. */
export function useSettingsTimers(): TimerRegistry {
  const registry = useContext(SettingsTimersContext);
  if (!registry) throw new Error("useSettingsTimers is used outside the settings page");
  return registry;
}
