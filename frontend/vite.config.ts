import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The built pages are compiled into the executable (tools/embed-assets.mjs reads dist/),
// so everything is served from the application's own origin under "/".
export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    // Images stay separate files: the policy allows data: images, but the logo is also served on its own.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1024,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // A zone west of UTC, so that a date read as UTC midnight shows up as the previous day.
    env: { TZ: "America/Los_Angeles" },
    // Component tests render whole pages; a busy CI machine must not turn that into a time-out.
    testTimeout: 30000,
  },
});
