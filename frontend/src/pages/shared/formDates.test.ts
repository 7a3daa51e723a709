// Every form with a date refuses one outside the years a date field accepts, through the one shared
// check: a date control can turn a mistyped 2025-02-30 into 0030-12-02, which must not be saved.
import { describe, expect, it } from "vitest";
import { makeAccount } from "../../test/records";
import { checkBillForm, newBillFields } from "../Bills/billModel";
import { checkBudgetForm, newBudgetFields } from "../Budgets/budgetFormModel";
import { checkDraw, checkEdit, checkFacility, checkRepayment, checkSpend, drawFields, editFields, newFacilityFields, repaymentFields, spendFields } from "../Debts/debtForms";
import { makeDebt } from "../Debts/testData";
import { NEW_GOAL_FIELDS, checkCreateGoal, checkUpdateGoal } from "../Goals/goalModel";
import { checkRuleForm, initialRuleForm } from "../RecurringRules/recurringRuleFormModel";
import { checkWarrantyFields, newWarrantyFields } from "../Warranties/warrantyModel";
import { initialFormState, validateTransactionForm } from "./transactionFormModel";

const TODAY = "2026-03-10";
const ACCOUNTS = [makeAccount(1)];
const DEBT = makeDebt(4, { principal: 50000, current_balance: 1000 });
const GOAL = { id: 3, name: "Car", target_amount: 100, current_amount: 0, account_id: null } as Parameters<typeof checkUpdateGoal>[0];

const problem = (checked: { error: string } | { payload: unknown }) => ("error" in checked ? checked.error : null);

// Each form, with its fields valid apart from the one date given: the text it refuses with, or null.
const FORMS: ReadonlyArray<[string, (date: string) => string | null]> = [
  ["transaction", (date) => validateTransactionForm({ ...initialFormState({}, ACCOUNTS, [], TODAY), amount: "5", txnDate: date })],
  ["transaction's warranty", (date) => validateTransactionForm({ ...initialFormState({}, ACCOUNTS, [], TODAY), amount: "5", warrantyOn: true, warrantyItemName: "TV", warrantyPurchaseDate: "", warrantyExpiresOn: date })],
  ["bill", (date) => problem(checkBillForm({ ...newBillFields(ACCOUNTS, TODAY), name: "Power", amount: "5", dueDate: date }))],
  ["budget's start", (date) => problem(checkBudgetForm({ ...newBudgetFields(TODAY), name: "Food", amount: "5", categoryIds: [1], startDate: date }))],
  ["custom budget's end", (date) => problem(checkBudgetForm({ ...newBudgetFields(TODAY), name: "Food", amount: "5", categoryIds: [1], period: "custom", endDate: date }))],
  ["recurring rule", (date) => problem(checkRuleForm({ ...initialRuleForm(null, ACCOUNTS, [], TODAY), name: "Rent", amount: "5", nextDueDate: date }))],
  ["new goal", (date) => problem(checkCreateGoal({ ...NEW_GOAL_FIELDS, name: "Car", target: "100", targetDate: date }))],
  ["goal edit", (date) => problem(checkUpdateGoal(GOAL, { ...NEW_GOAL_FIELDS, name: "Car", target: "100", targetDate: date }))],
  ["new debt", (date) => problem(checkFacility({ ...newFacilityFields(ACCOUNTS), name: "Car loan", principal: "1000", dueDate: date }))],
  ["debt edit", (date) => problem(checkEdit(DEBT, { ...editFields(DEBT), dueDate: date }))],
  ["repayment", (date) => problem(checkRepayment(DEBT, { ...repaymentFields(DEBT, ACCOUNTS), amount: "5", date }))],
  ["draw", (date) => problem(checkDraw(DEBT, { ...drawFields(DEBT, ACCOUNTS), amount: "5", date }))],
  ["spend", (date) => problem(checkSpend(DEBT, { ...spendFields([]), amount: "5", date }))],
  ["warranty", (date) => { const checked = checkWarrantyFields({ ...newWarrantyFields(TODAY), name: "TV", purchaseDate: "", expiresOn: date }); return checked.ok ? null : checked.message; }],
];

describe("the forms' dates", () => {
  it.each(FORMS)("the %s form takes a date in range and refuses the years 30, 1899 and 2200", (_form, check) => {
    expect(check("2026-04-01")).toBeNull();
    for (const date of ["0030-12-02", "1899-12-31", "2200-01-01"]) expect(check(date)).toMatch(/must be between 1900 and 2199\.?$/);
  });
});
