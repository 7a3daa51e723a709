import { defineConfig } from "vite";

// The bridge's script (src/bridge) on its own, as one classic script that defines nothing global: the
// desktop layer injects it at document start, before the pages' modules load (src/platform/bridge.cpp),
// and the build embeds it beside the pages (tools/embed-assets.mjs).
export default defineConfig({
  publicDir: false,
  build: {
    outDir: "dist-bridge",
    emptyOutDir: true,
    lib: { entry: "src/bridge/inject.ts", formats: ["iife"], name: "tavrineBridge", fileName: () => "bridge.js" },
  },
});
