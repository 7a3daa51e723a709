import { describe, expect, it } from "vitest";
import type { Account, BillItem, ExchangeRateItem, RecurringRule } from "../store/types";
import { nextOccurrence, projectCashFlow, type CashFlowSources } from "./cashFlowProjection";

// Mid-morning, local time, well away from a daylight-saving change.
const NOW = new Date(2024, 0, 15, 10, 0);

const rule = (over: Partial<RecurringRule>): RecurringRule =>
  ({ id: 1, name: "Salary", type: "income", amount: 100, frequency: "daily", next_due_date: "2024-01-15", is_active: 1, ...over }) as RecurringRule;
const bill = (over: Partial<BillItem>): BillItem =>
  ({ id: 1, name: "Rent", amount: 50, due_date: "2024-01-20", is_paid: 0, ...over }) as BillItem;
const account = (over: Partial<Account>): Account =>
  ({ id: 1, type: "bank", currency: "INR", current_balance: 0, is_archived: 0, ...over }) as Account;

function project(over: Partial<CashFlowSources>, now = NOW) {
  return projectCashFlow({ accounts: [], recurringRules: [], bills: [], baseCurrency: "INR", exchangeRates: [], ...over }, now);
}

describe("recurring rules", () => {
  it.each([
    { name: "daily, due today", rule: {}, count: 31, first: "2024-01-15", last: "2024-02-14" },
    { name: "daily, overdue", rule: { next_due_date: "2023-11-02" }, count: 31, first: "2024-01-15", last: "2024-02-14" },
    { name: "daily, due tomorrow", rule: { next_due_date: "2024-01-16" }, count: 30, first: "2024-01-16", last: "2024-02-14" },
    { name: "weekly, due today", rule: { frequency: "weekly" }, count: 5, first: "2024-01-15", last: "2024-02-12" },
    { name: "weekly, overdue by weeks: no catching up", rule: { frequency: "weekly", next_due_date: "2023-12-01" }, count: 5, first: "2024-01-15", last: "2024-02-12" },
    { name: "monthly from a 31-day month", rule: { frequency: "monthly" }, count: 1, first: "2024-01-15", last: "2024-01-15" },
    { name: "yearly, due today", rule: { frequency: "yearly" }, count: 1, first: "2024-01-15", last: "2024-01-15" },
    { name: "yearly, due in 20 days", rule: { frequency: "yearly", next_due_date: "2024-02-04" }, count: 1, first: "2024-02-04", last: "2024-02-04" },
    { name: "due 31 days ahead", rule: { frequency: "yearly", next_due_date: "2024-02-15" }, count: 0 },
    { name: "a transfer", rule: { type: "transfer" }, count: 0 },
    { name: "an inactive rule", rule: { is_active: 0 }, count: 0 },
  ] as const)("$name yields $count events", ({ rule: over, count, ...dates }) => {
    const { events } = project({ recurringRules: [rule(over as Partial<RecurringRule>)] });
    expect(events).toHaveLength(count);
    if ("first" in dates) {
      expect(events[0].date).toBe(dates.first);
      expect(events[count - 1].date).toBe(dates.last);
    }
  });

  it("gives a monthly rule a second occurrence from February", () => {
    const { events } = project({ recurringRules: [rule({ frequency: "monthly", next_due_date: "2024-02-01" })] }, new Date(2024, 1, 1, 10, 0));
    expect(events.map((event) => event.date)).toEqual(["2024-02-01", "2024-03-01"]);
  });

  it("rolls a day the next month lacks into the month after", () => {
    expect(nextOccurrence(new Date(2024, 0, 31, 9, 30), "monthly")).toEqual(new Date(2024, 2, 2, 9, 30));
    expect(nextOccurrence(new Date(2023, 0, 31, 9, 30), "monthly")).toEqual(new Date(2023, 2, 3, 9, 30));
    expect(nextOccurrence(new Date(2024, 0, 31), "yearly")).toBeNull();
  });

  it("turns income into inflows and expenses into outflows, with unique ids", () => {
    const { events, inflows, outflows } = project({
      recurringRules: [rule({ id: 7, frequency: "weekly" }), rule({ id: 8, type: "expense", amount: 30, frequency: "weekly", name: "Gym" })],
    });
    expect(inflows).toBe(500);
    expect(outflows).toBe(150);
    expect(new Set(events.map((event) => event.id)).size).toBe(10);
    expect(events[0]).toEqual({
      id: `rec-7-${NOW.toISOString()}`, name: "Salary", type: "inflow", amount: 100, date: "2024-01-15", source: "Recurring Rule",
    });
  });
});

describe("bills", () => {
  it("counts every unpaid bill up to the horizon, overdue ones first, and never a paid one", () => {
    const { events, outflows } = project({
      recurringRules: [rule({ frequency: "yearly", next_due_date: "2024-01-20", type: "expense", amount: 5, name: "Insurance" })],
      bills: [
        bill({ id: 1, due_date: "2024-01-20" }),
        bill({ id: 2, due_date: "2023-09-01", name: "Old tax", amount: 200 }),
        bill({ id: 3, due_date: "2024-02-14", name: "Last day" }),
        bill({ id: 4, due_date: "2024-02-15", name: "Too late" }),
        bill({ id: 5, due_date: "2024-01-18", is_paid: 1, name: "Paid" }),
      ],
    });
    expect(events.map((event) => event.name)).toEqual(["Old tax", "Insurance", "Rent", "Last day"]);
    expect(events[0]).toMatchObject({ id: "bill-2", date: "2023-09-01", source: "Bill", type: "outflow" });
    expect(outflows).toBe(305);
  });
});

describe("figures and verdict", () => {
  const rates = [{ id: 1, from_currency: "USD", to_currency: "INR", rate: 80, updated_at: "" }] as ExchangeRateItem[];

  it("takes bank and cash balances of open accounts, converted to the base currency", () => {
    const { currentLiquid } = project({
      accounts: [
        account({ current_balance: 1000 }),
        account({ type: "cash", currency: "usd", current_balance: 10 }),
        account({ type: "investment", current_balance: 5000 }),
        account({ current_balance: 5000, is_archived: 1 }),
      ],
      exchangeRates: rates,
    });
    expect(currentLiquid).toBe(1800);
  });

  it("counts each rule and bill in the base currency at the stored rate, one rounding per amount", () => {
    const usdRate = [{ id: 1, from_currency: "USD", to_currency: "INR", rate: 86.5, updated_at: "" }] as ExchangeRateItem[];
    const projection = project({
      accounts: [account({ id: 1, current_balance: 10000 }), account({ id: 2, currency: "USD", current_balance: 100 })],
      recurringRules: [
        rule({ id: 1, name: "Hosting", type: "expense", amount: 50, account_id: 2, frequency: "yearly", next_due_date: "2024-01-18" }),
        rule({ id: 2, name: "Rent in", amount: 500, account_id: 1, frequency: "yearly", next_due_date: "2024-01-19" }),
        // An archived account, which the store does not hold: the record carries its currency.
        rule({ id: 3, name: "Archived", amount: 7, account_id: 5, account_currency: "USD", frequency: "yearly", next_due_date: "2024-01-19" }),
        // An account row that is gone: the amount is taken as it stands.
        rule({ id: 4, name: "Gone", amount: 7, account_id: 99, account_currency: null, frequency: "yearly", next_due_date: "2024-01-19" }),
      ],
      bills: [
        bill({ id: 1, name: "Domain", amount: 20, account_id: 2, due_date: "2024-01-16" }),
        bill({ id: 2, name: "Tax", amount: 2000, account_id: null, due_date: "2024-01-17" }),
        bill({ id: 3, name: "Cents", amount: 0.105, account_id: 2, due_date: "2024-01-17" }),
      ],
      exchangeRates: usdRate,
    });
    expect(projection.events.map((event) => [event.name, event.amount])).toEqual([
      ["Domain", 1730], ["Tax", 2000], ["Cents", 9.08], ["Hosting", 4325], ["Rent in", 500], ["Archived", 605.5], ["Gone", 7],
    ]);
    expect(projection.currentLiquid).toBe(18650);
    expect(projection.inflows).toBe(1112.5);
    expect(projection.outflows).toBe(8064.08);
    expect(projection.net).toBe(-6951.58);
    expect(projection.forecast).toBe(11698.42);
  });

  it.each([
    { name: "nothing at all", liquid: 0, bills: [], verdict: "Surplus Runway", net: 0 },
    { name: "an outflow covered by funds", liquid: 100, bills: [50], verdict: "Mild Outflow", net: -50 },
    { name: "an outflow beyond the funds", liquid: 10, bills: [50], verdict: "Deficit Warning", net: -50 },
    { name: "negative funds despite an inflow", liquid: -500, bills: [], income: 100, verdict: "Deficit Warning", net: 100 },
  ])("$name: $verdict", ({ liquid, bills: amounts, income, verdict, net }) => {
    const projection = project({
      accounts: [account({ current_balance: liquid })],
      bills: amounts.map((amount, index) => bill({ id: index + 1, amount })),
      recurringRules: income ? [rule({ amount: income, frequency: "yearly" })] : [],
    });
    expect(projection.verdict).toBe(verdict);
    expect(projection.net).toBe(net);
    expect(projection.forecast).toBe(liquid + net);
    expect(projection.isDeficit).toBe(liquid + net < 0);
  });
});
