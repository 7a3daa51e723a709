import { describe, expect, it } from "vitest";
import type { Account, BillItem, RecurringRule } from "../store/types";
import { projectCashFlow } from "./cashFlowProjection";

const NOW = new Date(2024, 0, 15, 10, 0);

// Figures in cents whose sums a double holds only approximately (0.1 + 0.2 is 0.30000000000000004): the
// net and the forecast are rounded to the cent after each sum, so they are the figures the card shows.
describe("the forecast in cents", () => {
  it.each([
    { name: "funds plus an inflow", funds: [0.1], income: 0.2, bills: [], net: 0.2, forecast: 0.3 },
    { name: "an inflow less an outflow", funds: [], income: 0.3, bills: [0.1], net: 0.2, forecast: 0.2 },
    { name: "funds less outflows", funds: [0.5, 0.2], income: 0, bills: [0.2, 0.4], net: -0.6, forecast: 0.1 },
  ])("$name: net $net, forecast $forecast", ({ funds, income, bills, net, forecast }) => {
    const projection = projectCashFlow(
      {
        accounts: funds.map((balance, i) => ({ id: i + 1, type: "bank", currency: "INR", current_balance: balance, is_archived: 0 }) as Account),
        recurringRules: income
          ? [{ id: 1, name: "Salary", type: "income", amount: income, frequency: "yearly", next_due_date: "2024-01-15", is_active: 1 } as RecurringRule]
          : [],
        bills: bills.map((amount, i) => ({ id: i + 1, name: "Bill", amount, due_date: "2024-01-20", is_paid: 0 }) as BillItem),
        baseCurrency: "INR",
        exchangeRates: [],
      },
      NOW,
    );
    expect(projection.net).toBe(net);
    expect(projection.forecast).toBe(forecast);
  });
});
