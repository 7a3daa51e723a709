import { beforeEach, describe, expect, it } from "vitest";
import { STORAGE_KEYS } from "../../format";
import { makeAccount } from "../../test/records";
import {
  checkBillForm,
  editBillFields,
  newBillFields,
  payConfirmText,
  recurrenceBadge,
  splitBills,
  undoConfirmText,
  updateBillPayload,
} from "./billModel";
import { makeBill } from "./testBills";

beforeEach(() => localStorage.clear());

describe("the bills' tabs", () => {
  it("split paid from unpaid and count only unpaid overdue bills", () => {
    const bills = [
      makeBill(1, { is_overdue: true }),
      makeBill(2),
      // The flag of a paid bill never counts.
      makeBill(3, { is_paid: 1, is_overdue: true }),
    ];
    const { upcoming, paid, overdueCount } = splitBills(bills);
    expect([upcoming.map((b) => b.id), paid.map((b) => b.id), overdueCount]).toEqual([[1, 2], [3], 1]);
  });

  it.each([
    ["none", null],
    [null, null],
    ["monthly", "Monthly"],
    ["yearly", "Yearly"],
  ])("a recurrence of %s shows the badge %s", (recurrence, badge) => {
    expect(recurrenceBadge(recurrence)).toBe(badge);
  });
});

describe("the confirmations", () => {
  it("name the bill, the amount as every amount is written, and the paying account", () => {
    const bill = makeBill(1, { name: "Electricity", amount: 201350.5, account_name: "HDFC" });
    expect(payConfirmText(bill, "INR")).toBe(
      'Are you sure you want to mark "Electricity" as paid now?\n\n' +
        "This will immediately deduct ₹2,01,350.50 from HDFC and record a paid expense in your ledger today.",
    );
    localStorage.setItem(STORAGE_KEYS.numberFormat, "international");
    expect(payConfirmText({ ...bill, account_name: null }, "USD")).toContain("deduct $201,350.50 from your default account and");
    expect(undoConfirmText(bill, "EUR")).toBe(
      'Undo payment for "Electricity"?\n\n' +
        "This will revert the payment transaction, restore €201,350.50 back to your account balance, and return this bill to Upcoming Dues.",
    );
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    expect(payConfirmText(bill, "INR")).toContain("deduct •••••• from HDFC");
  });
});

describe("the bill form", () => {
  const valid = { ...newBillFields([], "2026-02-10"), name: "WiFi", amount: "799" };

  it.each([
    // The name is checked first, whatever else is wrong.
    [{ name: "   ", amount: "-3" }, "Bill name is required"],
    [{ amount: "0" }, "Amount must be greater than 0"],
    [{ amount: "-3" }, "Amount must be greater than 0"],
    [{ dueDate: "" }, "Due date is required"],
  ])("refuses %o", (patch, message) => {
    expect(checkBillForm({ ...valid, ...patch })).toEqual({ error: message });
  });

  it("starts on the first active account, or on the default account without one", () => {
    const accounts = [makeAccount(1, { is_archived: 1 }), makeAccount(2), makeAccount(3)];
    expect(newBillFields(accounts, "2026-02-10")).toMatchObject({ accountId: 2, dueDate: "2026-02-10", recurrence: "none" });
    expect(newBillFields([accounts[0]]).accountId).toBeNull();
  });

  it("edits a paid bill as paid, with an unknown recurrence as one-time", () => {
    const bill = makeBill(4, { is_paid: 1, recurrence: null, account_id: 2, amount: 99.999 });
    const fields = editBillFields(bill);
    expect(fields).toMatchObject({ amount: "99.999", recurrence: "none", accountId: 2 });
    const checked = checkBillForm(fields);
    if (!("payload" in checked)) throw new Error("refused");
    expect(updateBillPayload(checked.payload, bill)).toEqual({
      name: "Bill 4", amount: 99.999, due_date: "2026-02-20", account_id: 2, category_id: null, is_paid: true, recurrence: "none",
    });
  });
});
