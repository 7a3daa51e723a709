// A date field that gives up the focus once a date is picked from a calendar, so that the calendar
// closes, but keeps it while a date is typed. This web view's date field has no calendar: it takes its
// date from the keys, part by part, and a field that let go of the focus at the first digit could
// never be typed into (the rest of the date went nowhere).
import type { ChangeEvent, KeyboardEvent, PointerEvent } from "react";

const typedInto = new WeakSet<EventTarget>();

/** The handlers of such a field; `onDate` receives each new value, "YYYY-MM-DD" or empty. */
export function pickedDateHandlers(onDate: (value: string) => void) {
  return {
    onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void typedInto.add(event.currentTarget),
    onPointerDown: (event: PointerEvent<HTMLInputElement>) => void typedInto.delete(event.currentTarget),
    onChange: (event: ChangeEvent<HTMLInputElement>) => {
      onDate(event.target.value);
      if (!typedInto.has(event.target)) event.target.blur();
    },
  };
}
