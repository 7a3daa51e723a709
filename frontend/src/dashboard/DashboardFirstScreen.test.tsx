import { afterEach, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { useAppStore, type AppStore, type NetWorthSnapshotItem, type NetWorthSummary } from "../store";
import { StepwiseRevealContext } from "../shell/stepwiseReveal";
import { resetStore, settingsWith } from "../test/testStore";
import { DashboardPage } from "./DashboardPage";
import { stubSizedBoxes } from "../test/sizedBoxes";

// Whether anything asked for the chart library: a static import anywhere under the dashboard evaluates
// it as soon as this file imports the page, a lazy one once it is asked for.
const chartLibraryLoaded = vi.hoisted(() => vi.fn());
vi.mock("recharts", async (importOriginal) => {
  chartLibraryLoaded();
  return importOriginal();
});

afterEach(() => vi.unstubAllGlobals());

const snapshot = (id: number, net_worth: number) =>
  ({ id, snapshot_date: `2024-03-0${id}`, total_accounts: net_worth, total_investments: 0, total_debts: 0, net_worth }) as NetWorthSnapshotItem;
const loads = ["loadAccounts", "loadTransactions", "loadMonthSummary", "loadGoals", "loadBills", "loadNetWorthSummary", "loadNetWorthHistory", "checkAndSnapshotNetWorth"];

const frames = (count: number) =>
  act(async () => {
    for (let i = 0; i < count; i++) await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn, 0)));
  });

// The dashboard drawn in steps, as the first page after the splash is, on a store with `state` over a
// net worth of 1,800.
function drawFirstScreen(state: Partial<AppStore>) {
  stubSizedBoxes(640, 128);
  resetStore({
    settings: settingsWith({ base_currency: "INR" }),
    isUnlocked: true,
    isLoading: false,
    netWorthSummary: { net_worth: 1800, total_accounts: 1800, total_investments: 0, total_debts: 0 } as NetWorthSummary,
    recentTransactions: [],
    ...(Object.fromEntries(loads.map((name) => [name, vi.fn(async () => {})])) as Partial<AppStore>),
    ...state,
  });
  render(
    <StepwiseRevealContext.Provider value={() => true}>
      <DashboardPage />
    </StepwiseRevealContext.Provider>,
  );
  return screen.getByTestId("dashboard-page");
}

it("draws the first screen, net-worth trend included, without loading the chart library", async () => {
  const page = drawFirstScreen({ netWorthHistory: [snapshot(1, 1000), snapshot(2, 1500), snapshot(3, 1800)] });

  // Painted: every part in, nothing marked busy, the trend drawn.
  await waitFor(() => {
    expect(page.querySelector('[aria-busy="true"]')).toBeNull();
    expect(page).not.toHaveAttribute("aria-busy");
    expect(screen.getByTestId("net-worth-trend").querySelector("svg path")).not.toBeNull();
  });
  expect(screen.getByTestId("upcoming-bills")).toBeInTheDocument(); // the last part
  await new Promise((settled) => setTimeout(settled, 50));
  expect(chartLibraryLoaded).not.toHaveBeenCalled();
});

it("holds the parts below the header while the net-worth history is on its way, then draws them in order", async () => {
  const page = drawFirstScreen({ netWorthHistory: [], collectionsArriving: ["netWorthHistory"] });
  // Without the hold the next part would be drawn after the first frame, as its loading card.
  await frames(3);
  expect(page).toHaveAttribute("aria-busy", "true");
  expect(screen.queryByTestId("net-worth-card")).toBeNull();
  expect(screen.queryByText("Loading...")).toBeNull();

  act(() => useAppStore.setState({ netWorthHistory: [snapshot(1, 1000), snapshot(2, 1800)], collectionsArriving: [] }));
  await waitFor(() => expect(page).not.toHaveAttribute("aria-busy"));
  expect(screen.getByTestId("net-worth-card")).toBeInTheDocument();
  expect(screen.getByTestId("upcoming-bills")).toBeInTheDocument();
});
