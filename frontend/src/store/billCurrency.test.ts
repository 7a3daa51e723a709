import { describe, expect, it } from "vitest";
import { makeAccount } from "../test/records";
import { billPostingCurrency, currencyOfBill, defaultPayingAccount } from "./billCurrency";
import type { BillItem } from "./types";

const ACCOUNTS = [
  makeAccount(1, { type: "bank", currency: "USD", is_archived: 1 }),
  makeAccount(2, { type: "credit_card", currency: "GBP" }),
  makeAccount(4, { type: "cash", currency: "EUR" }),
  makeAccount(3, { type: "bank", currency: "JPY" }),
];

describe("the currency a bill is paid in", () => {
  it("is the lowest-id active bank or cash account's for a bill without an account", () => {
    expect(defaultPayingAccount(ACCOUNTS)?.id).toBe(3);
    expect(defaultPayingAccount([ACCOUNTS[0], ACCOUNTS[1]])).toBeNull();
  });

  it.each([
    ["its own account, archived or a card", 1, ACCOUNTS, "USD"],
    ["its own credit card", 2, ACCOUNTS, "GBP"],
    ["the default account", null, ACCOUNTS, "JPY"],
    ["the base currency when no account can pay", null, [ACCOUNTS[1]], "INR"],
    ["the base currency when its account is not loaded", 9, ACCOUNTS, "INR"],
  ])("%s", (_, accountId, accounts, currency) => {
    expect(billPostingCurrency(accountId, accounts, "INR")).toBe(currency);
  });

  it("is found for a reminder through its bill", () => {
    const bill = { id: 7, account_id: 4 } as BillItem;
    expect(currencyOfBill(7, [bill], ACCOUNTS, "INR")).toBe("EUR");
    expect(currencyOfBill(8, [bill], ACCOUNTS, "INR")).toBe("INR");
  });
});
