import { beforeEach, describe, expect, it } from "vitest";
import { makeAccount } from "../../test/records";
import {
  EXPENSES_INPUT,
  LOAN_INPUTS,
  SAVINGS_INPUTS,
  fieldText,
  initialMonthlyExpenses,
  instalmentCount,
  loanResult,
  recordedLoan,
  runwayBand,
  runwayResult,
  savingsResult,
  typedValue,
} from "./calculatorModel";

beforeEach(() => localStorage.clear());

const INITIAL_LOAN = { principal: 1000000, rate: 8.5, tenure: 5, inMonths: false };

describe("typed inputs", () => {
  it.each([
    ["an empty principal", "", LOAN_INPUTS.principal.field, 1000],
    ["a principal below its floor", "999", LOAN_INPUTS.principal.field, 1000],
    ["a rate of 0", "0", LOAN_INPUTS.rate.field, 0.1],
    ["a rate beyond the field's maximum", "1000000", LOAN_INPUTS.rate.field, 36],
    ["a tenure of 10^9 months", "1000000000", LOAN_INPUTS.tenureMonths.field, 360],
    ["a tenure of 31 years", "31", LOAN_INPUTS.tenureYears.field, 30],
    ["a principal of 10^308", `1${"0".repeat(308)}`, LOAN_INPUTS.principal.field, Number.MAX_SAFE_INTEGER],
    ["digits beyond what a number holds", `1${"0".repeat(400)}`, LOAN_INPUTS.principal.field, Number.MAX_SAFE_INTEGER],
    ["a principal grouped the Indian way", "3,00,000", LOAN_INPUTS.principal.field, 300000],
    ["a principal grouped the Western way", "1,234,567.5", LOAN_INPUTS.principal.field, 1234567.5],
    ["badly grouped digits", "3,0,0", LOAN_INPUTS.principal.field, null],
    ["an exponent", "1e5", LOAN_INPUTS.principal.field, null],
    ["letters", "ten", EXPENSES_INPUT.field, null],
    ["a savings amount below its floor", "50", SAVINGS_INPUTS.amount.field, 100],
    ["a horizon of 41 years", "41", SAVINGS_INPUTS.horizon.field, 40],
    ["monthly expenses within the field", "45000", EXPENSES_INPUT.field, 45000],
  ])("%s leaves %d", (_what, text, limits, expected) => {
    expect(typedValue(text, limits)).toBe(expected);
  });

  it("keeps each key's text in the field while typing, and shows the value used once the field is left", () => {
    const principal = LOAN_INPUTS.principal.field;
    const keys = ["3", "30", "300", "3000", "30000", "300000"];
    expect(keys.map((text) => [typedValue(text, principal), fieldText(text, typedValue(text, principal) ?? 0, principal)])).toEqual([
      [1000, "3"], [1000, "30"], [1000, "300"], [3000, "3000"], [30000, "30000"], [300000, "300000"],
    ]);
    expect(fieldText(null, typedValue("5", principal) ?? 0, principal)).toBe("1000");
    expect(fieldText("", 1000, principal)).toBe("");
    expect(fieldText("0.10", 0.1, LOAN_INPUTS.rate.field)).toBe("0.10");
    expect(fieldText("3,0,0", 1000, principal)).toBe("3,0,0");
    expect(fieldText("3,00,000", 300000, principal)).toBe("3,00,000");
  });

  it.each([
    ["the slider moved the value", "300000", 475000, LOAN_INPUTS.principal.field, "475000"],
    ["the limits changed since the text was typed", "40", 30, LOAN_INPUTS.tenureMonths.field, "30"],
  ])("shows the value when %s", (_what, typing, value, limits, shown) => {
    expect(fieldText(typing, value, limits)).toBe(shown);
  });

  it("keeps every figure a number at the largest values typing can leave", () => {
    const loan = loanResult({ principal: Number.MAX_SAFE_INTEGER, rate: 36, tenure: 360, inMonths: true });
    const figures = [loan.emi, loan.totalPayment, loan.totalInterest, loan.principalShare, loan.interestShare, ...loan.schedule.flatMap(Object.values)];
    expect(figures.every(Number.isFinite)).toBe(true);
    const savings = savingsResult("sip", Number.MAX_SAFE_INTEGER, 30, 40);
    expect([savings.invested, savings.value, savings.gain].every(Number.isFinite)).toBe(true);
  });

  it("takes the month's spending, whole, as the expenses, or 30000 without any", () => {
    expect([initialMonthlyExpenses(18234.5), initialMonthlyExpenses(0), initialMonthlyExpenses(null)]).toEqual([18235, 30000, 30000]);
  });
});

describe("the loan", () => {
  it.each([
    [{ principal: 100000, rate: 10, tenure: 12, inMonths: true }, 8791.59],
    [{ principal: 1000000, rate: 8.5, tenure: 5, inMonths: false }, 20516.53],
    [{ principal: 120000, rate: 0, tenure: 2, inMonths: false }, 5000],
  ])("%o costs %d a month", (input, emi) => {
    expect(loanResult(input).emi).toBeCloseTo(emi, 2);
  });

  it("runs the initial loan in five yearly rows down to 0", () => {
    const result = loanResult(INITIAL_LOAN);
    expect(result.instalments).toBe(60);
    expect(result.totalPayment).toBeCloseTo(result.emi * 60, 6);
    expect(result.principalShare + result.interestShare).toBeCloseTo(100, 9);
    const balances = result.schedule.map((row) => row.endingBalance);
    expect(balances).toHaveLength(5);
    balances.slice(1).forEach((balance, index) => expect(balance).toBeLessThan(balances[index]));
    expect(balances[4]).toBe(0);
    const principalRepaid = result.schedule.reduce((sum, row) => sum + row.principalPaid, 0);
    expect(Math.abs(principalRepaid - 1000000)).toBeLessThanOrEqual(3);
  });

  it("splits 18 monthly instalments into a full year and six months", () => {
    const result = loanResult({ principal: 180000, rate: 0, tenure: 18, inMonths: true });
    expect(result.schedule.map((row) => [row.principalPaid, row.endingBalance])).toEqual([[120000, 60000], [60000, 0]]);
  });

  it("keeps the tenure's number when the unit changes", () => {
    expect(instalmentCount({ tenure: 5, inMonths: false })).toBe(60);
    expect(instalmentCount({ tenure: 5, inMonths: true })).toBe(5);
  });

  it("records the loan under its name, or as a bank loan, with the instalment even in privacy mode", () => {
    localStorage.setItem("tavrine_privacy_mode", "true");
    const now = new Date(2026, 0, 31, 12);
    expect(recordedLoan("", INITIAL_LOAN, "INR", now)).toEqual({
      name: "Bank Loan",
      principal: 1000000,
      current_balance: 1000000,
      interest_rate: 8.5,
      due_date: "2031-01-05", // 60 × 30 days on
      notes: "Monthly EMI: ₹20,516.53 over 60 months",
    });
    expect(recordedLoan("Car", { ...INITIAL_LOAN, tenure: 3, inMonths: true }, "INR", now)).toMatchObject({ name: "Car", due_date: "2026-05-01" });
  });
});

describe("savings growth", () => {
  it("grows a monthly plan paid at the start of each month", () => {
    const result = savingsResult("sip", 10000, 12, 10);
    expect(result.invested).toBe(1200000);
    expect(result.value).toBeCloseTo(2323390.76, 2);
    expect(result.gain).toBeCloseTo(1123390.76, 2);
    expect(result.rows).toHaveLength(10);
    expect(result.rows[0]).toEqual({ year: 1, invested: 120000, value: 128093 });
  });

  it("compounds a single amount once a year", () => {
    const result = savingsResult("lumpsum", 10000, 12, 10);
    expect(result.invested).toBe(10000);
    expect(result.value).toBeCloseTo(31058.48, 2);
    expect(result.rows.slice(0, 2)).toEqual([{ year: 1, invested: 10000, value: 11200 }, { year: 2, invested: 10000, value: 12544 }]);
  });
});

describe("the emergency runway", () => {
  it.each([
    [6, "Fortress Runway 🛡️"],
    [5.99, "Healthy Cushion 🟢"],
    [3, "Healthy Cushion 🟢"],
    [1, "Moderate Buffer 🟡"],
    [0.99, "Vulnerable 🔴"],
    [0, "Vulnerable 🔴"],
  ])("%d months is %s", (months, label) => {
    expect(runwayBand(months).label).toBe(label);
  });

  it("counts bank and cash accounts that are not archived, converted to the base currency", () => {
    const accounts = [
      makeAccount(1, { current_balance: 7000 }),
      makeAccount(2, { type: "cash", currency: "USD", current_balance: 1000 }),
      makeAccount(3, { type: "investment", current_balance: 99999 }),
      makeAccount(4, { is_archived: 1, current_balance: 99999 }),
    ];
    const rates = [{ id: 1, from_currency: "USD", to_currency: "INR", rate: 83, updated_at: "" }];
    const result = runwayResult(accounts, "INR", rates, 30000);
    expect([result.liquid, result.liquidAccounts, result.months, result.band.label]).toEqual([90000, 2, 3, "Healthy Cushion 🟢"]);
    expect(result.milestones.map((m) => [m.target, m.surplus, m.achieved])).toEqual([
      [90000, 0, true], [180000, -90000, false], [360000, -270000, false],
    ]);
  });

  it("is vulnerable without liquid accounts", () => {
    expect(runwayResult([], "INR", [], 30000)).toMatchObject({ liquid: 0, liquidAccounts: 0, months: 0, band: { tone: "rose" } });
  });
});
