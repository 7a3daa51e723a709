import { beforeEach, describe, expect, it } from "vitest";
import { makeDebt } from "./testData";
import { debtSummary, debtTypeLook, dueStatus, filterDebts, historyLook, repaidShare, utilisation } from "./debtModel";

beforeEach(() => localStorage.clear());

describe("due status", () => {
  // Tests run in a zone with daylight saving time; clocks there went forward on 8 March 2026.
  const lateEvening = new Date(2026, 2, 7, 23, 30);
  it.each([
    ["2026-03-06", "Overdue by 1d", "overdue"],
    ["2026-03-07", "Due today", "today"],
    ["2026-03-09", "Due in 2d", "soon"],
    ["2026-03-14", "Due in 7d", "soon"],
    ["2026-03-15", "Due in 8d", "near"],
    ["2026-03-21", "Due in 14d", "near"],
    ["2026-03-22", "Due 2026-03-22", "normal"],
  ])("due %s, seen late in the evening before the clock change, reads %s", (due, label, tone) => {
    expect(dueStatus(makeDebt(1, { due_date: due }), lateEvening)).toEqual({ label, tone });
  });

  it("counts a date from the first minute of the day as that day", () => {
    expect(dueStatus(makeDebt(1, { due_date: "2026-11-01" }), new Date(2026, 10, 1, 0, 0))).toEqual({ label: "Due today", tone: "today" });
  });

  it("puts settled and undated debts before any date", () => {
    const now = new Date(2026, 0, 10);
    expect(dueStatus(makeDebt(1, { due_date: "2026-01-01", is_active: 0 }), now).label).toBe("Settled");
    expect(dueStatus(makeDebt(1, { due_date: "2026-01-01", current_balance: 0 }), now).label).toBe("Settled");
    expect(dueStatus(makeDebt(1), now)).toEqual({ label: "No due date", tone: "none" });
  });
});

describe("card figures", () => {
  it.each([
    [{ principal: 0, current_balance: 500 }, 0],
    [{ principal: 200, current_balance: 1 }, 1], // 0.5 % rounds up
    [{ principal: 1000, current_balance: 333 }, 33],
    [{ principal: 1000, current_balance: 5000 }, 100],
  ])("utilisation of %o is %i %%", (patch, expected) => {
    expect(utilisation(makeDebt(1, patch))).toBe(expected);
  });

  it.each([
    [{ total_borrowed: 0, principal: 5000, total_paid: 2500 }, 50],
    [{ total_borrowed: 8000, principal: 5000, total_paid: 2000 }, 25],
    [{ total_borrowed: 0, principal: 0, total_paid: 2000 }, 0],
    [{ total_borrowed: 100, total_paid: 150 }, 100],
  ])("repaid share of %o is %i %%", (patch, expected) => {
    expect(repaidShare(makeDebt(1, patch))).toBe(expected);
  });

  it("shows an unknown type as the other liability", () => {
    expect(debtTypeLook("student_loan").label).toBe("Other Liability");
    expect(debtTypeLook("friend_family").label).toBe("Friend & Family");
  });

  it("labels history rows by their direction", () => {
    expect([historyLook("payment"), historyLook("draw"), historyLook("expense"), historyLook("interest")].map((l) => `${l.sign}${l.label}`)).toEqual([
      "-Repayment", "+Funds Drawn", "+Direct Spend", "+Interest",
    ]);
  });
});

describe("summary, filter and search", () => {
  const debts = [
    makeDebt(4, { name: "Car loan", current_balance: 3000, principal: 5000, total_paid: 100, due_date: "2026-01-20" }),
    makeDebt(3, { name: "Credit card", current_balance: 0, principal: 2000, total_paid: 50, notes: "Closed in DECEMBER" }),
    makeDebt(2, { name: "Uncle", is_active: 0, current_balance: 700, principal: 1000, total_paid: 300, due_date: "2026-01-12" }),
    makeDebt(1, { name: "Home", current_balance: 1000, principal: 900, total_paid: 0, due_date: "2026-01-26" }),
  ];
  const now = new Date(2026, 0, 10, 12);

  it("adds outstanding and available over active debts only, repayments and limits over all", () => {
    expect(debtSummary(debts)).toEqual({
      totalOutstanding: 4000, availableCredit: 2000, lifetimeRepaid: 450, totalSanctioned: 8900, count: 4, activeCount: 2,
    });
  });

  it.each([
    ["all", "", [4, 3, 2, 1]],
    ["active", "", [4, 1]],
    ["settled", "", [3, 2]],
    ["due_soon", "", [4]],
    ["all", "CAR L", [4]],
    ["all", "december", [3]],
    ["settled", "card", [3]],
    ["all", "   ", [4, 3, 2, 1]],
    ["all", " loan", [4]],
  ] as const)("filter %s with search %j keeps %j", (filter, search, ids) => {
    expect(filterDebts(debts, filter, search, now).map((debt) => debt.id)).toEqual(ids);
  });
});
