import { describe, expect, it } from "vitest";
import { categoryColour, goodSavingsRate, spendingFigures, trendFigures } from "./reportFigures";

describe("report figures", () => {
  it("names the top category with its share to one decimal, or a dash without rows", () => {
    const row = { category_id: 1, category_name: "Food", icon: null, color: null, total_spent: 425, percentage: 42.5, transaction_count: 3 };
    expect(spendingFigures([row, { ...row, category_name: "Rent", total_spent: 575, percentage: 57.5 }])).toEqual({
      total: 1000, count: 2, top: "Food (42.5%)",
    });
    expect(spendingFigures([])).toEqual({ total: 0, count: 0, top: "—" });
  });

  it.each([
    [0, 0, 0, false],
    [0, 500, 0, false],
    [1000, 800, 20, true],
    [1000, 801, 19.9, false],
    [1000, 1500, -50, false],
  ])("income %i and expenses %i give a savings rate of %d", (income, expense, rate, good) => {
    const figures = trendFigures([{ period: "2026-01", income, expense, net: income - expense }]);
    expect(figures.savingsRate.toFixed(1)).toBe(rate.toFixed(1));
    expect(goodSavingsRate(figures.savingsRate)).toBe(good);
  });

  it("starts the palette again after the fifteenth colour", () => {
    expect(categoryColour(15)).toBe(categoryColour(0));
    expect(categoryColour(14)).toBe("#0ea5e9");
  });
});
