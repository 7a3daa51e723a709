import "@testing-library/jest-dom/vitest";
import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// Without vitest globals, testing-library cannot register its own clean-up.
afterEach(() => cleanup());

// How long findBy*/waitFor wait for their condition. Testing Library's own 1 s is too short for a page
// module that is compiled on demand on a loaded two-core machine; the bound stays below the test time-out
// (vite.config.ts), so a wait that never comes true fails with its own message.
configure({ asyncUtilTimeout: 15_000 });
