// Every page and dialog at every window size in the light theme: see lib/window-sizes-check.mjs.
import { windowSizesTest } from "./lib/window-sizes-check.mjs";

windowSizesTest("light");
