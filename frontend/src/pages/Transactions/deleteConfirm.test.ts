import { beforeEach, describe, expect, it } from "vitest";
import { STORAGE_KEYS } from "../../format";
import { makeBill } from "../Bills/testBills";
import { makeTransaction } from "../../test/records";
import { deleteConfirmText } from "./deleteConfirm";

const LEAD = "Are you sure you want to delete this transaction of ₹1,200.50? This will immediately adjust your account balance.";
const PAYMENT = makeTransaction(7, { amount: 1200.5, note: "Bill Payment: Water" });

beforeEach(() => localStorage.clear());

describe("the delete confirm", () => {
  it.each([
    { name: "a transaction that paid no bill", ids: [8], text: LEAD },
    // The note alone proves nothing: a row the user typed can carry it.
    { name: "a look-alike of a payment", ids: [], text: LEAD },
    {
      name: "the one payment of a bill",
      ids: [7],
      text: `${LEAD}\n\nThis is the payment of the bill "Water" due 2026-03-15: the bill will return to Upcoming Dues.`,
    },
    {
      name: "one of two payments of a bill",
      ids: [5, 7],
      text: `${LEAD}\n\nThis is one of 2 payments of the bill "Water" due 2026-03-15: the bill stays paid.`,
    },
  ])("$name", ({ ids, text }) => {
    const bills = [makeBill(1, { name: "Other", payment_transaction_ids: [3] }),
      makeBill(2, { name: "Water", due_date: "2026-03-15", is_paid: 1, payment_transaction_ids: ids })];
    expect(deleteConfirmText(PAYMENT, bills)).toBe(text);
  });

  it.each([
    { txn_type: "draw", movement: "a draw on" },
    { txn_type: "payment", movement: "a repayment of" },
  ])("names the debt whose $txn_type posted it", ({ txn_type, movement }) => {
    const debt = { debt_id: 4, debt_name: "Car Loan", txn_type };
    expect(deleteConfirmText(PAYMENT, [], debt)).toBe(
      `${LEAD}\n\nThis is ${movement} the debt "Car Loan": it leaves the debt's history, and the debt's balance and totals will no longer count it.`,
    );
  });

  it("writes the amount in the account's currency, masked in privacy mode", () => {
    const dollars = makeTransaction(1, { amount: 20, account_currency: "USD" });
    expect(deleteConfirmText(dollars, [])).toContain("of $20.00?");
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    expect(deleteConfirmText(dollars, [])).not.toContain("20");
  });
});
