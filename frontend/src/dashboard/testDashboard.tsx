// Shared by the dashboard's page tests: the page drawn over a store whose loads are stubs, and small records.
import { vi } from "vitest";
import { render } from "@testing-library/react";
import { todayIso } from "../format";
import type { AppStore, BillItem } from "../store";
import { resetStore, settingsWith } from "../test/testStore";
import { DashboardPage } from "./DashboardPage";

/** Draws the dashboard over a store in INR whose named loads are stubs, and returns the stubs. */
export function renderDashboardWith(loads: readonly string[], state: Partial<AppStore> = {}) {
  const stubs = Object.fromEntries(loads.map((name) => [name, vi.fn(async () => {})]));
  resetStore({ settings: settingsWith({ base_currency: "INR" }), isUnlocked: true, isLoading: false, ...stubs, ...state });
  render(<DashboardPage />);
  return stubs;
}

export const bill = (id: number, due_date: string, over: Partial<BillItem> = {}): BillItem =>
  ({ id, name: `Bill ${id}`, amount: 100, due_date, is_paid: 0, is_overdue: false, account_name: null, ...over }) as BillItem;

/** Today's local date moved by whole days, as ISO text. */
export const daysFromNow = (days: number) => {
  const now = new Date();
  return todayIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));
};
