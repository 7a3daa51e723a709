import { describe, expect, it } from "vitest";
import type { Account, DebtItem, ExchangeRateItem, InvestmentHolding, MonthSummary, NetWorthSummary } from "../store/types";
import {
  debtCaption,
  healthGrade,
  healthIndicators,
  healthInputs,
  healthScore,
  runwayCaption,
  savingsCaption,
  type HealthInputs,
} from "./healthScore";

// The neutral point: nothing earned or spent, no funds, no debt, net worth standing in as 1.
const BASE: HealthInputs = { income: 0, expense: 0, liquid: 0, debt: 0, netWorth: 1, invested: 0 };
const score = (change: Partial<HealthInputs>) => healthScore({ ...BASE, ...change });

describe("health score", () => {
  it.each([
    // 50, runway -10, no debt +20
    { name: "nothing at all", inputs: {}, expected: 60 },
    { name: "savings of exactly 40 %", inputs: { income: 100, expense: 60 }, expected: 90 },
    { name: "savings of exactly 20 %", inputs: { income: 100, expense: 80 }, expected: 80 },
    { name: "savings of exactly 10 %", inputs: { income: 100, expense: 90 }, expected: 70 },
    { name: "savings just under 10 %", inputs: { income: 100, expense: 91 }, expected: 60 },
    { name: "spending above a positive income", inputs: { income: 100, expense: 150 }, expected: 45 },
    { name: "spending without income has no penalty", inputs: { expense: 100 }, expected: 60 },
    { name: "no spending: 150000 lasts 6 months of 25000", inputs: { liquid: 150000 }, expected: 100 },
    { name: "runway of exactly 3", inputs: { liquid: 75000 }, expected: 90 },
    { name: "runway of exactly 1", inputs: { liquid: 25000 }, expected: 80 },
    { name: "runway just under 1", inputs: { liquid: 24999 }, expected: 60 },
    { name: "debt burden just under 20 %", inputs: { debt: 19, netWorth: 81 }, expected: 55 },
    { name: "debt burden of exactly 20 %", inputs: { debt: 20, netWorth: 80 }, expected: 45 },
    { name: "debt burden of exactly 40 %", inputs: { debt: 40, netWorth: 60 }, expected: 25 },
    { name: "a negative net worth makes the burden 0", inputs: { debt: 1000, netWorth: -500 }, expected: 55 },
    { name: "invested share of exactly 20 %", inputs: { invested: 20, netWorth: 100 }, expected: 80 },
    { name: "any invested share", inputs: { invested: 1, netWorth: 100 }, expected: 70 },
    { name: "150 is cut to 100", inputs: { income: 100, expense: 50, liquid: 1e6, invested: 50, netWorth: 100 }, expected: 100 },
    { name: "the lowest sum is 10", inputs: { income: 100, expense: 200, debt: 1000 }, expected: 10 },
  ])("$name gives $expected", ({ inputs, expected }) => {
    expect(score(inputs)).toBe(expected);
  });

  it.each([
    [100, "A+", "Financial Fortress"],
    [90, "A+", "Financial Fortress"],
    [89, "A", "Healthy & Solid"],
    [75, "A", "Healthy & Solid"],
    [74, "B", "Stable Growth"],
    [60, "B", "Stable Growth"],
    [59, "C", "Needs Optimization"],
    [40, "C", "Needs Optimization"],
    [39, "D", "High Fragility"],
    [10, "D", "High Fragility"],
  ])("score %i is grade %s (%s)", (value, grade, label) => {
    expect(healthGrade(value)).toMatchObject({ grade, label });
  });
});

describe("indicators and captions", () => {
  it("shows zeros and the weak captions with nothing recorded", () => {
    const indicators = healthIndicators(BASE);
    expect(indicators).toEqual({ savingsRate: 0, runwayMonths: 0, debtBurden: 0, investedShare: 0 });
    expect(savingsCaption(0)).toBe("Low savings");
    expect(runwayCaption(0)).toBe("Vulnerable buffer");
    expect(debtCaption(0, 0)).toBe("Zero debt 👏");
  });

  it.each([
    [savingsCaption, 30, "High savings"],
    [savingsCaption, 15, "Moderate"],
    [savingsCaption, 14.9, "Low savings"],
    [runwayCaption, 6, "Fortress buffer"],
    [runwayCaption, 3, "Safe buffer"],
    [runwayCaption, 2.9, "Vulnerable buffer"],
  ] as const)("%o of %d reads %s", (caption, value, text) => {
    expect(caption(value)).toBe(text);
  });

  it("reads a negative net worth with debts as low leverage", () => {
    const { debtBurden } = healthIndicators({ ...BASE, debt: 1000, netWorth: -500 });
    expect(debtCaption(1000, debtBurden)).toBe("Low leverage");
    expect(debtCaption(50, 20)).toBe("High leverage");
  });
});

describe("inputs from the store", () => {
  const account = (over: Partial<Account>): Account =>
    ({ id: 1, name: "A", type: "bank", currency: "INR", current_balance: 0, is_archived: 0, ...over }) as Account;
  const holding = (over: Partial<InvestmentHolding>): InvestmentHolding =>
    ({ id: 1, quantity: 1, last_price: 0, currency: "INR", is_archived: 0, ...over }) as InvestmentHolding;
  const debt = (over: Partial<DebtItem>): DebtItem => ({ id: 1, current_balance: 0, is_active: 1, ...over }) as DebtItem;
  const rates = [{ id: 1, from_currency: "EUR", to_currency: "INR", rate: 90, updated_at: "" }] as ExchangeRateItem[];

  it("counts only what the figures are about, in the base currency", () => {
    const inputs = healthInputs({
      accounts: [
        account({ current_balance: 1000 }),
        account({ type: "cash", current_balance: 500 }),
        account({ type: "cash", currency: "EUR", current_balance: 10 }),
        account({ current_balance: 99999, is_archived: 1 }),
        account({ type: "investment", current_balance: 99999 }),
        account({ type: "credit_card", current_balance: 99999 }),
      ],
      monthSummary: { total_income: 2000, total_expense: 500 } as MonthSummary,
      netWorthSummary: { net_worth: 0 } as NetWorthSummary,
      debts: [debt({ current_balance: 300 }), debt({ current_balance: 700, is_active: 0 })],
      holdings: [
        holding({ quantity: 2, last_price: 50 }),
        holding({ quantity: 1, last_price: 10, currency: "EUR" }),
        holding({ quantity: 5, last_price: 100, is_archived: 1 }),
      ],
      baseCurrency: "INR",
      exchangeRates: rates,
    });
    expect(inputs).toEqual({ income: 2000, expense: 500, liquid: 2400, debt: 300, netWorth: 1, invested: 1000 });
  });

  it("with no summary, debts or holdings scores 60, grade B", () => {
    const inputs = healthInputs({
      accounts: [], monthSummary: null, netWorthSummary: null, debts: [], holdings: [], baseCurrency: "INR", exchangeRates: [],
    });
    expect(inputs).toEqual(BASE);
    expect(healthGrade(healthScore(inputs))).toMatchObject({ grade: "B", label: "Stable Growth" });
  });
});
