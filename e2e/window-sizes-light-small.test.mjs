// Every page and dialog at 960 × 640 and 1024 × 700 in the light theme: see lib/window-sizes-check.mjs.
import { SMALL_SIZES, windowSizesTest } from "./lib/window-sizes-check.mjs";

windowSizesTest("light", SMALL_SIZES);
