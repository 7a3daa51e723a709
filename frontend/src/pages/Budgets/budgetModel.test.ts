import { describe, expect, it } from "vitest";
import type { BudgetProgress } from "../../store/types";
import { barWidthPercent, progressTone, showsBaseAmount, spentBadgeText } from "./budgetCardModel";
import { allSelected, checkBudgetForm, newBudgetFields, toggleCategory, updatePayload } from "./budgetFormModel";

describe("budget card figures", () => {
  it.each([
    [0, "emerald", "0% Spent", 0],
    [79.99, "emerald", "80% Spent", 79.99],
    [80, "amber", "80% Spent", 80],
    [100, "amber", "100% Spent", 100],
    // Over the limit although the badge rounds down to the limit.
    [100.4, "rose", "100% Spent", 100],
    [150, "rose", "150% Spent", 100],
  ])("at %s percent the tone is %s, the badge %s and the bar %s percent wide", (percent, tone, badge, width) => {
    expect(progressTone(percent)).toBe(tone);
    expect(spentBadgeText(percent)).toBe(badge);
    expect(barWidthPercent(percent)).toBe(width);
  });

  it("shows the base amount only when rollover raised the limit", () => {
    const budget = { amount: 100, effective_amount: 100 } as BudgetProgress;
    expect(showsBaseAmount(budget)).toBe(false);
    expect(showsBaseAmount({ ...budget, effective_amount: 170 })).toBe(true);
  });
});

describe("the budget form", () => {
  const valid = { ...newBudgetFields("2026-02-01"), name: " Food ", amount: "250.5", categoryIds: [5, 3] };

  it.each([
    [{ name: "   ", amount: "0" }, "Budget name is required"],
    [{ amount: "0" }, "Budget amount must be greater than 0"],
    [{ amount: "-5" }, "Budget amount must be greater than 0"],
    [{ amount: "" }, "Budget amount must be greater than 0"],
    [{ categoryIds: [] }, "Please select at least one category for this budget"],
    [{ period: "custom" as const, endDate: "" }, "End date is required for custom period budgets"],
  ])("refuses %o with the first failing message", (patch, message) => {
    expect(checkBudgetForm({ ...valid, ...patch })).toEqual({ error: message });
  });

  it("sends the end date only with the custom period, and an edit keeps the active flag", () => {
    const custom = checkBudgetForm({ ...valid, period: "custom", endDate: "2026-03-15" });
    expect(custom).toEqual({
      payload: {
        name: "Food", amount: 250.5, period: "custom", start_date: "2026-02-01", end_date: "2026-03-15", rollover: false,
        category_ids: [5, 3],
      },
    });
    const monthly = checkBudgetForm({ ...valid, period: "monthly", endDate: "2026-03-15" });
    if (!("payload" in monthly)) throw new Error("refused");
    expect(monthly.payload.end_date).toBeNull();
    expect(updatePayload(monthly.payload, { is_active: false } as BudgetProgress)).toMatchObject({ is_active: false });
  });

  it("toggles categories in picking order and knows when all are picked", () => {
    expect(toggleCategory(toggleCategory([3], 1), 3)).toEqual([1]);
    const choices = [{ id: 1 }, { id: 3 }] as never[];
    expect(allSelected([3, 1], choices)).toBe(true);
    expect(allSelected([], choices)).toBe(false);
  });
});
