import { beforeEach, describe, expect, it } from "vitest";
import { STORAGE_KEYS } from "../../format";
import { makeAccount } from "../../test/records";
import { accountCodeBalanceLabel } from "./accountChoices";
import { accountChoiceLabel } from "./transactionFormModel";

// Intl puts a no-break space between a code and the number for codes without a sign.
const plain = (text: string) => text.replace(/\u00a0/g, " ");

beforeEach(() => localStorage.clear());

describe("the account pickers' entries", () => {
  it.each([
    // currency, balance, number format, privacy, bill and import picker, transaction form
    ["INR", 201350.5, "indian", false, "HDFC Savings (₹2,01,350.50)", "HDFC Savings (INR • Bal: ₹2,01,350.50)"],
    ["INR", 201350.5, "international", false, "HDFC Savings (₹201,350.50)", "HDFC Savings (INR • Bal: ₹201,350.50)"],
    ["USD", -75, "international", false, "HDFC Savings (-$75.00)", "HDFC Savings (USD • Bal: -$75.00)"],
    ["JPY", 1234.5, "international", false, "HDFC Savings (¥1,235)", "HDFC Savings (JPY • Bal: ¥1,235)"],
    ["AED", 1500, "international", false, "HDFC Savings (AED 1,500.00)", "HDFC Savings (AED • Bal: AED 1,500.00)"],
    ["INR", 201350.5, "indian", true, "HDFC Savings (••••••)", "HDFC Savings (INR • Bal: ••••••)"],
  ])("%s %d in the %s format (privacy %s): %s", (currency, balance, numberFormat, privacy, picker, form) => {
    localStorage.setItem(STORAGE_KEYS.numberFormat, numberFormat);
    if (privacy) localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    const account = makeAccount(1, { name: "HDFC Savings", currency, current_balance: balance });
    expect(plain(accountCodeBalanceLabel(account))).toBe(picker);
    expect(plain(accountChoiceLabel(account))).toBe(form);
  });
});
