import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import App from "./App";
import { startAppEarly } from "./shell/earlyStart";
import { startFontWarmUp } from "./shell/fontWarmUp";

// The back end is asked for the start-up's reads, and the first screen's fonts are looked up, while
// React draws the splash (shell/earlyStart.ts, shell/fontWarmUp.ts).
startAppEarly();
startFontWarmUp();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
