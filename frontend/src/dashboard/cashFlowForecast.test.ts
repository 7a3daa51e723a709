import { describe, expect, it } from "vitest";
import type { Account, BillItem, RecurringRule } from "../store/types";
import { PROJECTION_WINDOW_MS, projectCashFlow } from "./cashFlowProjection";

const NOW = new Date(2024, 0, 15, 10, 0);

function project(funds: number[], income: number, bills: BillItem[], now = NOW, frequency = "yearly") {
  return projectCashFlow(
    {
      accounts: funds.map((balance, i) => ({ id: i + 1, type: "bank", currency: "INR", current_balance: balance, is_archived: 0 }) as Account),
      recurringRules: income
        ? [{ id: 1, name: "Salary", type: "income", amount: income, frequency, next_due_date: "2024-01-15", is_active: 1 } as RecurringRule]
        : [],
      bills,
      baseCurrency: "INR",
      exchangeRates: [],
    },
    now,
  );
}

const bill = (id: number, amount: number, due_date = "2024-01-20") => ({ id, name: "Bill", amount, due_date, is_paid: 0 }) as BillItem;

// Figures in cents whose sums a double holds only approximately (0.1 + 0.2 is 0.30000000000000004): each
// total, the net and the forecast are rounded to the cent, so they are the figures the card shows.
describe("the forecast in cents", () => {
  it.each([
    // funds, one income rule and how often it comes, bills; then the figures
    { name: "funds plus an inflow", funds: [0.1], income: 0.2, bills: [], liquid: 0.1, inflows: 0.2, outflows: 0, net: 0.2, forecast: 0.3 },
    { name: "an inflow less an outflow", funds: [], income: 0.3, bills: [0.1], liquid: 0, inflows: 0.3, outflows: 0.1, net: 0.2, forecast: 0.2 },
    { name: "funds less outflows", funds: [0.5, 0.2], income: 0, bills: [0.2, 0.4], liquid: 0.7, inflows: 0, outflows: 0.6, net: -0.6, forecast: 0.1 },
    { name: "a month of a small daily inflow", funds: [], income: 0.1, daily: true, bills: [], liquid: 0, inflows: 3.1, outflows: 0, net: 3.1, forecast: 3.1 },
  ])("$name: net $net, forecast $forecast", ({ funds, income, daily, bills, liquid, inflows, outflows, net, forecast }) => {
    const projection = project(funds, income, bills.map((amount, i) => bill(i + 1, amount)), NOW, daily ? "daily" : "yearly");
    expect(projection.currentLiquid).toBe(liquid);
    expect(projection.inflows).toBe(inflows);
    expect(projection.outflows).toBe(outflows);
    expect(projection.net).toBe(net);
    expect(projection.forecast).toBe(forecast);
  });

  it("counts a bill due at the very end of the window", () => {
    // From midnight, the window's 720 hours end at midnight of the bill's day.
    const midnight = new Date(2024, 0, 15);
    expect(new Date(midnight.getTime() + PROJECTION_WINDOW_MS)).toEqual(new Date(2024, 1, 14));
    expect(project([100], 0, [bill(1, 40, "2024-02-14")], midnight).forecast).toBe(60);
  });
});
