import { describe, expect, it } from "vitest";
import {
  NEW_GOAL_FIELDS,
  checkContribution,
  checkCreateGoal,
  checkUpdateGoal,
  editGoalFields,
  filterGoals,
  goalTiles,
  targetDateFigures,
} from "./goalModel";
import { makeGoal } from "./testData";

describe("summary tiles", () => {
  it("read zero with no goals", () => {
    expect(goalTiles([])).toEqual({ totalTarget: 0, totalSaved: 0, remaining: 0, progress: 0, reached: 0, count: 0 });
  });

  it("let a goal saved beyond its target make up for another's shortfall", () => {
    const goals = [makeGoal(1, { current_amount: 1500, is_reached: 1 }), makeGoal(2)];
    expect(goalTiles(goals)).toEqual({ totalTarget: 2000, totalSaved: 1500, remaining: 500, progress: 75, reached: 1, count: 2 });
  });

  it("stop at 100% and nothing remaining when the goals are saved beyond their targets", () => {
    const goals = [makeGoal(1, { current_amount: 2500, is_reached: 1 }), makeGoal(2, { current_amount: 1000, is_reached: 1 })];
    expect(goalTiles(goals)).toMatchObject({ totalTarget: 2000, totalSaved: 3500, remaining: 0, progress: 100 });
  });
});

describe("the target-date line", () => {
  const now = new Date(2026, 0, 1, 9, 0);

  it("asks for the remaining amount spread over the months left", () => {
    // From 09:00 on 1 January, the start of 3 March is 60 days and 15 hours away: 61 days.
    expect(targetDateFigures(makeGoal(1, { target_date: "2026-03-03", target_amount: 7000, current_amount: 900 }), now)).toEqual({
      reached: false, daysLeft: 61, monthly: 3044,
    });
  });

  it.each([["2026-01-01"], ["2025-12-20"]])("says the date %s is reached", (date) => {
    expect(targetDateFigures(makeGoal(1, { target_date: date }), now)).toEqual({ reached: true });
  });

  it("has nothing to say without a date, and asks nothing once saved", () => {
    expect(targetDateFigures(makeGoal(1), now)).toBeNull();
    expect(targetDateFigures(makeGoal(1, { target_date: "2026-02-01", current_amount: 1200 }), now)).toMatchObject({ monthly: 0 });
  });
});

describe("the filter", () => {
  it("keeps a goal reached and then withdrawn from under reached", () => {
    const goals = [makeGoal(3), makeGoal(2, { is_reached: 1, percentage: 90 }), makeGoal(1, { is_reached: 1 })];
    expect(filterGoals(goals, "reached").map((goal) => goal.id)).toEqual([2, 1]);
    expect(filterGoals(goals, "active").map((goal) => goal.id)).toEqual([3]);
  });
});

describe("what the dialogs send", () => {
  const filled = { ...NEW_GOAL_FIELDS, name: " Laptop ", target: "80000" };

  it.each([
    [{ name: "  " }, "Goal name is required."],
    [{ target: "" }, "Target amount must be greater than 0."],
    [{ target: "0" }, "Target amount must be greater than 0."],
  ])("refuses %o", (patch, error) => {
    expect(checkCreateGoal({ ...filled, ...patch })).toEqual({ error });
  });

  it("creates with nothing saved as 0, the page's colour, and nulls for the blanks", () => {
    expect(checkCreateGoal({ ...filled, saved: "" })).toEqual({
      payload: { name: "Laptop", target_amount: 80000, current_amount: 0, target_date: null, account_id: null, color: "#9333ea", icon: "target", note: null },
    });
    expect(checkCreateGoal({ ...filled, saved: "-5", accountId: "4", targetDate: "2027-01-01", notes: " why " })).toMatchObject({
      payload: { current_amount: 0, account_id: 4, target_date: "2027-01-01", note: "why" },
    });
  });

  it("edits keeping the linked account and icon, a cleared saved amount as 0", () => {
    const goal = makeGoal(5, { account_id: 2, icon: "", color: "", note: "old", is_reached: 1 });
    const fields = { ...editGoalFields(goal), saved: "" };
    expect(fields.color).toBe("#9333ea");
    expect(checkUpdateGoal(goal, fields)).toEqual({
      payload: { name: "Goal 5", target_amount: 1000, current_amount: 0, target_date: null, account_id: 2, color: "#9333ea", icon: "target", note: "old", is_reached: 1 },
    });
  });

  it.each([
    ["deposit", "250", "", { amount: 250, note: "Deposit" }],
    ["withdraw", "50", " ", { amount: -50, note: "Withdrawal" }],
    ["withdraw", "50", " Car repair ", { amount: -50, note: "Car repair" }],
  ] as const)("a %s of %s with the note %j sends %o", (mode, amount, note, sent) => {
    expect(checkContribution(9, mode, amount, note)).toEqual({ payload: { goal_id: 9, ...sent } });
  });

  it.each([[""], ["0"], ["-3"]])("refuses a contribution of %j", (amount) => {
    expect(checkContribution(9, "deposit", amount, "")).toEqual({ error: "Please enter a valid amount." });
  });
});
