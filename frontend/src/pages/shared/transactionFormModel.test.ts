import { describe, expect, it } from "vitest";
import type { Account, PaymentMethodItem, Transaction } from "../../store/types";
import {
  addTypedTag,
  buildTransactionPayload,
  destinationAccountChoices,
  initialFormState,
  oneYearLater,
  paymentTypeChoices,
  validateTransactionForm,
  type TransactionFormState,
} from "./transactionFormModel";

const TODAY = "2026-02-10";

const account = (id: number, is_archived: 0 | 1 = 0): Account => ({
  id,
  name: `Account ${id}`,
  type: "bank",
  currency: "INR",
  opening_balance: 0,
  current_balance: 0,
  icon: null,
  color: null,
  is_archived,
  created_at: "2026-01-01 00:00:00",
});

const method = (type_key: string, is_active: 0 | 1, is_default: 0 | 1 = 0): PaymentMethodItem => ({
  id: type_key.length,
  name: type_key.toUpperCase(),
  type_key,
  currency: null,
  icon: "wallet",
  color: "#000",
  is_default,
  is_active,
  created_at: "2026-01-01 00:00:00",
});

const STORED: Transaction = {
  id: 41,
  account_id: 2,
  account_name: "Account 2",
  account_currency: "INR",
  type: "expense",
  category_id: 7,
  category_name: "Food",
  category_icon: null,
  category_color: null,
  transfer_to_account_id: null,
  transfer_to_account_name: null,
  transfer_to_account_currency: null,
  amount: 250.5,
  base_amount: 250.5,
  exchange_rate_used: 1,
  payment_type: "wallet",
  txn_date: "2025-12-24 18:30:00",
  note: "Headphones",
  is_confirmed: 0,
  recurring_rule_id: null,
  tags: ["gifts", "tech"],
  created_at: "2025-12-24 18:31:00",
};

const ACCOUNTS = [account(1, 1), account(2), account(3)];
const METHODS = [method("upi", 1), method("cash", 1, 1), method("card", 0, 1)];

const fresh = (patch: Partial<TransactionFormState> = {}): TransactionFormState => ({
  ...initialFormState({}, ACCOUNTS, METHODS, TODAY),
  ...patch,
});

describe("starting the form", () => {
  it("starts a new transaction on the first active account, the default active method and today", () => {
    const state = fresh();
    expect(state).toMatchObject({
      type: "expense",
      accountId: 2,
      paymentType: "cash",
      txnDate: TODAY,
      isConfirmed: true,
      tags: [],
      warrantyPurchaseDate: TODAY,
      warrantyExpiresOn: "2027-02-10",
    });
  });

  it.each([
    ["no method active", [method("upi", 0)], "cash"],
    ["no default among the active", [method("card", 1), method("upi", 1)], "card"],
  ])("falls back for the payment type with %s", (_case, methods, expected) => {
    expect(initialFormState({}, ACCOUNTS, methods, TODAY).paymentType).toBe(expected);
  });

  it("takes the prefills of the shopping list", () => {
    const state = initialFormState({ prefillNote: "Kettle", prefillType: "income" }, [], METHODS, TODAY);
    expect(state).toMatchObject({ type: "income", accountId: 0, note: "Kettle", warrantyItemName: "Kettle" });
  });

  it("edits with the stored date part and keeps everything else; a clone is dated today", () => {
    const edit = initialFormState({ initialTransaction: STORED }, ACCOUNTS, METHODS, TODAY);
    expect(edit).toMatchObject({
      accountId: 2,
      categoryId: 7,
      amount: "250.5",
      paymentType: "wallet",
      txnDate: "2025-12-24",
      note: "Headphones",
      isConfirmed: false,
      tags: ["gifts", "tech"],
      warrantyOn: false,
      warrantyItemName: "Headphones",
    });
    expect(edit.tags).not.toBe(STORED.tags);
    expect(initialFormState({ initialTransaction: STORED, isClone: true }, ACCOUNTS, METHODS, TODAY).txnDate).toBe(TODAY);
    expect(initialFormState({ initialTransaction: { ...STORED, payment_type: null } }, ACCOUNTS, METHODS, TODAY).paymentType).toBe("upi");
  });

  it.each([
    ["2026-02-10", "2027-02-10"],
    ["2024-02-29", "2025-03-01"],
    ["2026-12-31", "2027-12-31"],
  ])("puts the warranty expiry of %s a year ahead at %s", (from, to) => {
    expect(oneYearLater(from)).toBe(to);
  });
});

describe("choices", () => {
  it("keeps a stored payment type that no active method carries", () => {
    expect(paymentTypeChoices([], "wallet").map((c) => c.value)).toEqual(["upi", "card", "bank_transfer", "cash", "other", "wallet"]);
    expect(paymentTypeChoices([], "cash")).toHaveLength(5);
    expect(paymentTypeChoices(METHODS, "bank_transfer")).toEqual([
      { value: "upi", label: "UPI" },
      { value: "cash", label: "CASH" },
      { value: "bank_transfer", label: "Bank Transfer" },
    ]);
  });

  it("offers every other active account as destination, plus the chosen one when archived", () => {
    expect(destinationAccountChoices(ACCOUNTS, 2, null).map((a) => a.id)).toEqual([3]);
    expect(destinationAccountChoices(ACCOUNTS, 2, 1).map((a) => a.id)).toEqual([1, 3]);
  });

  it.each([
    ["Travel ", [], ["travel"], ""],
    ["  ", ["travel"], ["travel"], "  "],
    ["TRAVEL", ["travel"], ["travel"], "TRAVEL"],
  ])("adds the typed tag %j to %j", (typed, before, tags, left) => {
    expect(addTypedTag(before, typed)).toEqual({ tags, tagInput: left });
  });
});

describe("validation", () => {
  it.each<[string, Partial<TransactionFormState>, string | null]>([
    ["an empty amount", { amount: "" }, "Please enter a valid amount greater than 0"],
    ["a zero amount", { amount: "0" }, "Please enter a valid amount greater than 0"],
    ["a negative amount", { amount: "-3" }, "Please enter a valid amount greater than 0"],
    ["text as amount", { amount: "abc" }, "Please enter a valid amount greater than 0"],
    ["no account", { amount: "5", accountId: 0 }, "Please select an account"],
    ["a transfer without destination", { amount: "5", type: "transfer" }, "Please select a destination account for the transfer"],
    ["a transfer to itself", { amount: "5", type: "transfer", transferToAccountId: 2 }, "Source and destination accounts must be different"],
    ["a warranty without expiry", { amount: "5", warrantyOn: true, warrantyExpiresOn: "" }, "Please select a warranty expiry date"],
    ["a warranty without any name", { amount: "5", warrantyOn: true, warrantyItemName: " ", note: " " }, "Please provide an item name for the warranty"],
    ["a warranty named by the note", { amount: "5", warrantyOn: true, warrantyItemName: "", note: "Kettle" }, null],
    ["an ordinary expense", { amount: "0.01" }, null],
    ["the amount checked before the account", { amount: "0", accountId: 0 }, "Please enter a valid amount greater than 0"],
  ])("%s", (_case, patch, expected) => {
    expect(validateTransactionForm(fresh(patch))).toBe(expected);
  });
});

describe("payloads", () => {
  it("sends a new expense with its fields, the note trimmed and no warranty", () => {
    const payload = buildTransactionPayload(fresh({ amount: "12.345", categoryId: 7, note: "  Lunch ", tags: ["food"] }));
    expect(payload).toEqual({
      account_id: 2,
      type: "expense",
      category_id: 7,
      transfer_to_account_id: null,
      amount: 12.345,
      payment_type: "cash",
      txn_date: TODAY,
      note: "Lunch",
      is_confirmed: true,
      tags: ["food"],
      warranty: null,
    });
  });

  it("sends a transfer without category and with its destination", () => {
    const payload = buildTransactionPayload(fresh({ type: "transfer", amount: "100", categoryId: 7, transferToAccountId: 3, note: " " }));
    expect(payload).toMatchObject({ type: "transfer", category_id: null, transfer_to_account_id: 3, note: null });
  });

  it("drops a destination left over from a transfer when saving an income", () => {
    expect(buildTransactionPayload(fresh({ type: "income", amount: "5", transferToAccountId: 3 })).transfer_to_account_id).toBeNull();
  });

  it("sends an edit and a clone as the stored transaction, the clone dated today", () => {
    const edit = buildTransactionPayload(initialFormState({ initialTransaction: STORED }, ACCOUNTS, METHODS, TODAY));
    expect(edit).toEqual({
      account_id: 2,
      type: "expense",
      category_id: 7,
      transfer_to_account_id: null,
      amount: 250.5,
      payment_type: "wallet",
      txn_date: "2025-12-24",
      note: "Headphones",
      is_confirmed: false,
      tags: ["gifts", "tech"],
      warranty: null,
    });
    const clone = buildTransactionPayload(initialFormState({ initialTransaction: STORED, isClone: true }, ACCOUNTS, METHODS, TODAY));
    expect(clone).toEqual({ ...edit, txn_date: TODAY });
  });

  it("names the warranty by the note and dates its purchase by the transaction when left empty", () => {
    const payload = buildTransactionPayload(
      fresh({
        amount: "5",
        txnDate: "2026-02-01",
        note: " Kettle ",
        warrantyOn: true,
        warrantyItemName: "  ",
        warrantyPurchaseDate: "",
        warrantyExpiresOn: "2028-02-01",
        warrantyNotes: "  ",
      }),
    );
    expect(payload.warranty).toEqual({ item_name: "Kettle", purchase_date: "2026-02-01", expires_on: "2028-02-01", notes: null });
  });
});
