import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import App from "./App";
import { startFontWarmUp } from "./shell/fontWarmUp";

// The first screen's fonts are looked up while everything else starts (shell/fontWarmUp.ts).
startFontWarmUp();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
