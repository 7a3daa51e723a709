import { afterEach, describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import App from "./App";

describe("placeholder root", () => {
  afterEach(() => {
    delete window.__TAVRINE_IPC__;
  });

  it("shows the start-up status the bridge returns", async () => {
    window.__TAVRINE_IPC__ = { invoke: async () => null };
    render(<App />);
    expect(await screen.findByText("Startup status: null")).toBeInTheDocument();
  });
});
