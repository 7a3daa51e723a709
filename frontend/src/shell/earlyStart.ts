// The start-up reads begin as the main module runs, before React has drawn anything, so that the back end
// answers the first of them while the splash is rendered. AppRoot starts them itself where nothing did.
import { useAppStore } from "../store";

let startedEarly = false;

/** Starts the application's start-up from the main module. */
export function startAppEarly() {
  startedEarly = true;
  // The root draws the screens; until it shows the main layout the start-up's list read waits.
  useAppStore.getState().setMainLayoutShown(false);
  void useAppStore.getState().initApp();
}

/** Whether the start-up was begun early; answers true once. */
export function takeEarlyStart(): boolean {
  const was = startedEarly;
  startedEarly = false;
  return was;
}
