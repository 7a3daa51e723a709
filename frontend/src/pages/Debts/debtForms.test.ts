import { describe, expect, it } from "vitest";
import { makeAccount } from "../../test/records";
import {
  checkDraw,
  checkEdit,
  checkFacility,
  checkRepayment,
  checkSpend,
  drawFields,
  drawQuickAmounts,
  editFields,
  newFacilityFields,
  pickPreset,
  repaymentFields,
  repaymentQuickAmounts,
  settleTogglePayload,
  typeInitialDraw,
  typePrincipal,
  type FacilityFields,
} from "./debtForms";
import { makeDebt } from "./testData";

const ACCOUNTS = [makeAccount(1, { is_archived: 1 }), makeAccount(2), makeAccount(3)];
const NOW = new Date(2026, 4, 6, 10);

describe("the new-facility draw presets", () => {
  const start = newFacilityFields(ACCOUNTS);

  it("starts empty, fully drawn, depositing into the first account that is not archived", () => {
    expect(start).toMatchObject({ principal: "", initialDraw: "", preset: "full", depositOn: true, depositAccountId: "2", debtType: "personal_loan" });
    expect(newFacilityFields([ACCOUNTS[0]])).toMatchObject({ depositOn: false, depositAccountId: "" });
  });

  it("walks the presets on 1234.57 as the user clicks them", () => {
    let fields = typePrincipal(start, "1234.57");
    expect(fields.initialDraw).toBe("1234.57");
    const steps: [Parameters<typeof pickPreset>[1], string][] = [["half", "617.29"], ["zero", "0"], ["custom", "0"], ["full", "1234.57"]];
    for (const [preset, draw] of steps) {
      fields = pickPreset(fields, preset);
      expect([fields.preset, fields.initialDraw]).toEqual([preset, draw]);
    }
  });

  it("keeps a typed draw when the principal changes, and empties it with the principal", () => {
    let fields: FacilityFields = typeInitialDraw(typePrincipal(start, "5000"), "1200");
    expect(fields.preset).toBe("custom");
    fields = typePrincipal(fields, "8000");
    expect(fields.initialDraw).toBe("1200");
    expect(pickPreset({ ...fields, initialDraw: "" }, "custom").initialDraw).toBe("8000");
    expect(typePrincipal(fields, "")).toMatchObject({ principal: "", initialDraw: "" });
    expect(typePrincipal(fields, "-5")).toMatchObject({ principal: "0", initialDraw: "1200" });
    expect(typeInitialDraw(fields, "-3").initialDraw).toBe("0");
  });
});

describe("what the new-facility dialog sends", () => {
  const filled = (patch: Partial<FacilityFields>) => ({ ...newFacilityFields(ACCOUNTS), name: " Bank ", principal: "1000", initialDraw: "1000", ...patch });

  it.each([
    [{ name: "   " }, "Please enter a name for the loan or credit facility"],
    [{ principal: "0" }, "Sanctioned limit / principal must be greater than 0"],
    [{ principal: "" }, "Sanctioned limit / principal must be greater than 0"],
    [{ initialDraw: "-1" }, "Initial drawn amount cannot be negative"],
  ])("refuses %o", (patch, error) => {
    expect(checkFacility(filled(patch))).toEqual({ error });
  });

  it("sends the draw twice, the chosen account, and nulls for what is blank", () => {
    expect(checkFacility(filled({ dueDate: " ", notes: "  ", debtType: "credit_line" }))).toEqual({
      payload: {
        name: "Bank", principal: 1000, initial_draw: 1000, current_balance: 1000, debt_type: "credit_line", interest_rate: 0,
        due_date: null, min_payment: null, deposit_account_id: 2, notes: null,
      },
    });
  });

  it("sends no deposit account for a zero draw or with the switch off", () => {
    const sent = (patch: Partial<FacilityFields>) => {
      const checked = checkFacility(filled(patch));
      return "payload" in checked ? checked.payload.deposit_account_id : "refused";
    };
    expect([sent({ initialDraw: "0" }), sent({ initialDraw: "" }), sent({ depositOn: false }), sent({ depositAccountId: "3" })]).toEqual([null, null, null, 3]);
  });
});

describe("the repayment and draw dialogs", () => {
  it.each([
    [{ current_balance: 5000, min_payment: 1200 }, "1200"],
    [{ current_balance: 5000, min_payment: 6000 }, "5000"],
    [{ current_balance: 0, min_payment: 0 }, ""],
  ])("a repayment on %o opens at %j", (patch, amount) => {
    expect(repaymentFields(makeDebt(1, patch), ACCOUNTS, NOW)).toEqual({ amount, date: "2026-05-06", accountOn: true, accountId: "2", notes: "" });
  });

  it.each([
    [{ current_balance: 101, min_payment: 0 }, [["full", 101], ["half", 51]]],
    [{ current_balance: 100, min_payment: 40 }, [["full", 100], ["emi", 40]]],
  ])("a repayment on %o offers %j", (patch, quick) => {
    expect(repaymentQuickAmounts(makeDebt(1, patch)).map((q) => [q.key, q.amount])).toEqual(quick);
  });

  it("opens a draw at what is left of the limit, and at nothing once the limit is used", () => {
    expect(drawFields(makeDebt(1, { principal: 10000, current_balance: 4001 }), [], NOW)).toMatchObject({ amount: "5999", accountOn: false, accountId: "" });
    expect(drawQuickAmounts(makeDebt(1, { principal: 10000, current_balance: 4001 })).map((q) => q.amount)).toEqual([5999, 3000]);
    const used = makeDebt(1, { principal: 1000, current_balance: 1500 });
    expect(drawFields(used, ACCOUNTS, NOW).amount).toBe("");
    expect(drawQuickAmounts(used)).toEqual([]);
  });

  it("sends the movement with the account only while the switch is on", () => {
    const debt = makeDebt(7);
    const fields = { amount: "250.5", date: "2026-05-01", accountOn: true, accountId: "3", notes: " Ref 1 " };
    expect(checkRepayment(debt, fields)).toEqual({ payload: { debt_id: 7, amount: 250.5, txn_date: "2026-05-01", account_id: 3, notes: "Ref 1" } });
    expect(checkDraw(debt, { ...fields, accountOn: false, notes: "" })).toEqual({ payload: { debt_id: 7, amount: 250.5, txn_date: "2026-05-01", account_id: null, notes: null } });
    expect(checkRepayment(debt, { ...fields, amount: "" })).toEqual({ error: "Repayment amount must be greater than 0" });
    expect(checkDraw(debt, { ...fields, amount: "0" })).toEqual({ error: "Draw amount must be greater than 0" });
  });

  it("sends a spend with its category, or none", () => {
    const fields = { amount: "80", date: "2026-05-02", categoryId: "12", notes: "Flights" };
    expect(checkSpend(makeDebt(7), fields)).toEqual({ payload: { debt_id: 7, amount: 80, txn_date: "2026-05-02", category_id: 12, notes: "Flights" } });
    expect(checkSpend(makeDebt(7), { ...fields, categoryId: "" })).toMatchObject({ payload: { category_id: null } });
    expect(checkSpend(makeDebt(7), { ...fields, amount: "-4" })).toEqual({ error: "Expense amount must be greater than 0" });
  });
});

describe("edit and settle", () => {
  const debt = makeDebt(5, { min_payment: 900, account_id: 2, total_borrowed: 12000, total_paid: 3000, due_date: "2026-06-01", notes: "n" });

  it("sends the shown fields as edited and the hidden ones as they were", () => {
    const fields = { ...editFields(debt), name: " Renamed ", principal: "abc", currentBalance: "", dueDate: " ", notes: "", isActive: 0 };
    expect(checkEdit(debt, fields)).toEqual({
      payload: {
        name: "Renamed", principal: 0, current_balance: 0, total_borrowed: 12000, total_paid: 3000, debt_type: "personal_loan",
        interest_rate: 0, due_date: null, min_payment: 900, account_id: 2, notes: null, is_active: 0,
      },
    });
    expect(checkEdit(debt, { ...fields, name: "  " })).toEqual({ error: "Debt name is required" });
  });

  it("flips only the status, whatever the balance", () => {
    expect(settleTogglePayload(debt)).toEqual({
      name: "Debt 5", principal: 10000, current_balance: 4000, total_borrowed: 12000, total_paid: 3000, debt_type: "personal_loan",
      interest_rate: 0, due_date: "2026-06-01", min_payment: 900, account_id: 2, notes: "n", is_active: 0,
    });
    expect(settleTogglePayload({ ...debt, is_active: 0 }).is_active).toBe(1);
  });
});
