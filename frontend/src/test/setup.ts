import "@testing-library/jest-dom/vitest";
import { afterAll, afterEach, vi } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// Without vitest globals, testing-library cannot register its own clean-up.
afterEach(() => cleanup());

// Most test files share their worker's page (vite.config.ts): what one file leaves behind in it is
// taken away before the next one starts, as a page of its own would have started without it.
afterAll(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
  sessionStorage.clear();
});

// How long findBy*/waitFor wait for their condition. Testing Library's own 1 s is too short for a page
// module that is compiled on demand on a loaded two-core machine; the bound stays below the test time-out
// (vite.config.ts), so a wait that never comes true fails with its own message.
configure({ asyncUtilTimeout: 15_000 });
