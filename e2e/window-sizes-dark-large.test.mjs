// Every page and dialog at 1280 × 840 and 1920 × 1080 (and the lock screen) in the dark theme: see lib/window-sizes-check.mjs.
import { LARGE_SIZES, windowSizesTest } from "./lib/window-sizes-check.mjs";

windowSizesTest("dark", LARGE_SIZES, { lockScreen: true });
