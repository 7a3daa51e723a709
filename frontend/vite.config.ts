import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { configDefaults, defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const TEST_FILES = "src/**/*.test.{ts,tsx}";

// The test files that replace a module with vi.mock. Most test files share their worker's modules and
// page (starting a fresh page and module graph for each file took three quarters of the page tests'
// time), but a mock only takes effect where the module is first evaluated, so these run on their own.
function filesThatMockModules(): string[] {
  const sources = fileURLToPath(new URL("./src", import.meta.url));
  return readdirSync(sources, { recursive: true, encoding: "utf8" })
    .filter((file) => /\.test\.tsx?$/.test(file) && readFileSync(join(sources, file), "utf8").includes("vi.mock("))
    .map((file) => join("src", file));
}
const isolated = filesThatMockModules();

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
    projects: [
      { extends: true, test: { name: "isolated", include: isolated, isolate: true } },
      {
        extends: true,
        test: { name: "shared", include: [TEST_FILES], exclude: [...configDefaults.exclude, ...isolated], isolate: false },
      },
    ],
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    // A zone west of UTC, so that a date read as UTC midnight shows up as the previous day.
    env: { TZ: "America/Los_Angeles" },
    // Component tests render whole pages; a busy CI machine must not turn that into a time-out.
    testTimeout: 30000,
  },
});
