import { describe, expect, it } from "vitest";
import { makeAccount } from "../test/records";
import { billCurrency, billFormCurrency, currencyOfBill, defaultPayingAccount, ruleCurrency } from "./billCurrency";
import type { BillItem } from "./types";

// What the store holds: active accounts only.
const ACCOUNTS = [
  makeAccount(2, { type: "credit_card", currency: "GBP" }),
  makeAccount(4, { type: "cash", currency: "EUR" }),
  makeAccount(3, { type: "bank", currency: "JPY" }),
];

const bill = (account_id: number | null, account_currency: string | null, id = 7) =>
  ({ id, account_id, account_currency }) as BillItem;

describe("the currency of a bill's or a rule's amount", () => {
  it("is the lowest-id active bank or cash account's for a bill without an account", () => {
    expect(defaultPayingAccount([makeAccount(1, { type: "bank", is_archived: 1 }), ...ACCOUNTS])?.id).toBe(3);
    expect(defaultPayingAccount([ACCOUNTS[0]])).toBeNull();
  });

  it.each([
    ["its own account's as carried, though archived and not loaded", bill(1, "USD"), ACCOUNTS, "USD"],
    ["its own credit card's", bill(2, "GBP"), ACCOUNTS, "GBP"],
    ["the loaded account's when the record carries none", bill(4, null), ACCOUNTS, "EUR"],
    ["the default account's", bill(null, null), ACCOUNTS, "JPY"],
    ["the base currency when no account can pay", bill(null, null), [ACCOUNTS[0]], "INR"],
    ["the base currency when its account row is gone", bill(9, null), ACCOUNTS, "INR"],
  ])("of a bill is %s", (_, record, accounts, currency) => {
    expect(billCurrency(record, accounts, "INR")).toBe(currency);
  });

  it("of a rule is its account's, archived or not", () => {
    expect(ruleCurrency({ account_id: 1, account_currency: "USD" }, ACCOUNTS, "INR")).toBe("USD");
    expect(ruleCurrency({ account_id: 3, account_currency: null }, ACCOUNTS, "INR")).toBe("JPY");
  });

  it("in the bill form follows the chosen account, and the edited bill tells its archived account's", () => {
    const editing = bill(1, "USD");
    expect(billFormCurrency(1, editing, ACCOUNTS, "INR")).toBe("USD");
    expect(billFormCurrency(4, editing, ACCOUNTS, "INR")).toBe("EUR");
    expect(billFormCurrency(null, editing, ACCOUNTS, "INR")).toBe("JPY");
    expect(billFormCurrency(1, null, ACCOUNTS, "INR")).toBe("INR");
  });

  it("of a reminder is found through its bill", () => {
    expect(currencyOfBill(7, [bill(1, "USD")], ACCOUNTS, "INR")).toBe("USD");
    expect(currencyOfBill(8, [bill(1, "USD")], ACCOUNTS, "INR")).toBe("INR");
  });
});
