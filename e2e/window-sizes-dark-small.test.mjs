// Every page and dialog at 960 × 640 and 1024 × 700 in the dark theme: see lib/window-sizes-check.mjs.
import { SMALL_SIZES, windowSizesTest } from "./lib/window-sizes-check.mjs";

windowSizesTest("dark", SMALL_SIZES);
