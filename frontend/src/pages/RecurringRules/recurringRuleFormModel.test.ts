import { describe, expect, it } from "vitest";
import { makeAccount, makeCategory } from "../../test/records";
import {
  categoryChoices,
  checkRuleForm,
  destinationAccountChoices,
  initialRuleForm,
  paymentTypeChoices,
  sourceAccountChoices,
  updateRulePayload,
  withType,
} from "./recurringRuleFormModel";
import { processingMessage } from "./ruleCardModel";
import { makeMethod, makeRule } from "./testRules";

const ACCOUNTS = [makeAccount(1, { is_archived: 1 }), makeAccount(2), makeAccount(3)];

describe("filling the rule form", () => {
  it("starts a new rule on the first open account and the default active payment method", () => {
    const methods = [makeMethod("upi", 1), makeMethod("card", 1, 1), makeMethod("bank", 0, 1)];
    expect(initialRuleForm(null, ACCOUNTS, methods, "2026-02-10")).toEqual({
      name: "", type: "expense", accountId: 2, categoryId: null, transferToAccountId: null, amount: "", paymentType: "card",
      frequency: "monthly", nextDueDate: "2026-02-10", isActive: true, note: "",
    });
    expect(initialRuleForm(null, [ACCOUNTS[0]], [makeMethod("upi", 1)]).accountId).toBe(1);
    expect(initialRuleForm(null, [], []).accountId).toBe(0);
    expect(initialRuleForm(null, [], [makeMethod("upi", 0, 1)]).paymentType).toBe("cash");
  });

  it("takes an edited rule's values, with 0 references as none and a missing payment type as upi", () => {
    const rule = makeRule(4, { category_id: 0, transfer_to_account_id: 0, payment_type: null, is_active: 0, note: "Rent" });
    expect(initialRuleForm(rule, ACCOUNTS, [])).toMatchObject({
      categoryId: null, transferToAccountId: null, paymentType: "upi", isActive: false, note: "Rent", amount: "1200",
    });
  });
});

describe("the rule form's choices", () => {
  it("keep an archived account that is chosen, and never offer the source as destination", () => {
    expect(sourceAccountChoices(ACCOUNTS, 1).map((a) => a.id)).toEqual([1, 2, 3]);
    expect(sourceAccountChoices(ACCOUNTS, 2).map((a) => a.id)).toEqual([2, 3]);
    expect(destinationAccountChoices(sourceAccountChoices(ACCOUNTS, 2), 2).map((a) => a.id)).toEqual([3]);
  });

  it("offer the categories of the chosen type, and a type change forgets the category", () => {
    const categories = [makeCategory(1), makeCategory(2, { kind: "income" })];
    expect(categoryChoices(categories, "income").map((c) => c.id)).toEqual([2]);
    const state = { ...initialRuleForm(null, ACCOUNTS, []), categoryId: 1 };
    expect(withType(state, "income")).toMatchObject({ type: "income", categoryId: null });
  });

  it.each([
    ["active methods", [makeMethod("upi", 1), makeMethod("wallet", 0)], "upi", ["upi"]],
    ["the fixed list when none is active", [makeMethod("wallet", 0)], "cash", ["upi", "card", "bank_transfer", "cash", "other"]],
    ["a stored type nothing offers", [makeMethod("upi", 1)], "paypay", ["upi", "paypay"]],
    // Shown as what will be saved, although it is one of the fixed keys.
    ["a fixed key no active method has", [makeMethod("upi", 1)], "card", ["upi", "card"]],
  ])("offer %s", (_, methods, current, values) => {
    expect(paymentTypeChoices(methods, current).map((choice) => choice.value)).toEqual(values);
  });
});

describe("checking the rule form", () => {
  const base = { ...initialRuleForm(null, ACCOUNTS, [makeMethod("upi", 1)], "2026-02-10"), name: " Rent ", amount: "15000" };

  it.each([
    [{ name: "  " }, "Rule name is required"],
    [{ amount: "0" }, "Please enter a valid amount greater than 0"],
    [{ amount: "abc" }, "Please enter a valid amount greater than 0"],
    [{ type: "transfer" as const }, "Please select a destination account for the transfer"],
    [{ type: "transfer" as const, transferToAccountId: 2 }, "Source and destination accounts must be different"],
  ])("refuses %o", (patch, message) => {
    expect(checkRuleForm({ ...base, ...patch })).toEqual({ error: message });
  });

  it("sends a transfer without a category and an edit with its active flag", () => {
    const checked = checkRuleForm({ ...base, type: "transfer", categoryId: 5, transferToAccountId: 3, note: "  " });
    expect(checked).toEqual({
      payload: {
        name: "Rent", account_id: 2, type: "transfer", category_id: null, transfer_to_account_id: 3, amount: 15000,
        payment_type: "upi", frequency: "monthly", next_due_date: "2026-02-10", note: null,
      },
    });
    if (!("payload" in checked)) throw new Error("refused");
    expect(Object.keys(updateRulePayload(checked.payload, false))).toEqual([
      "name", "account_id", "type", "category_id", "transfer_to_account_id", "amount", "payment_type", "frequency",
      "next_due_date", "is_active", "note",
    ]);
  });
});

describe("the processing banner", () => {
  it.each([
    [4, null, "Generated 4 due transaction(s) successfully!"],
    [1, null, "Generated 1 due transaction(s) successfully!"],
    [0, null, "All recurring rules are up to date. No pending cycles."],
    [0, "Failed to insert recurring transaction: disk full", "Error: Failed to insert recurring transaction: disk full"],
  ])("after %s posted and failure %s reads %s", (posted, failure, text) => {
    expect(processingMessage(posted, failure)).toBe(text);
  });
});
