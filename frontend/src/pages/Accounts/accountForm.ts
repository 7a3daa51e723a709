// The account dialogs' fields, checks and payloads.
import type { Account, AccountType, CreateAccountPayload, UpdateAccountPayload } from "../../store/types";
import { COLOR_SWATCHES } from "./accountTypes";
import type { Checked } from "../shared/checkedForm";

export interface AccountFormFields {
  name: string;
  type: AccountType;
  currency: string;
  /** Text of the number field; create only. */
  openingBalance: string;
  color: string;
}

export const NEW_ACCOUNT_FIELDS: AccountFormFields = {
  name: "",
  type: "bank",
  currency: "INR",
  openingBalance: "0",
  color: COLOR_SWATCHES[0],
};

export function editFieldsFor(account: Account): AccountFormFields {
  return {
    name: account.name,
    type: account.type,
    currency: account.currency,
    openingBalance: NEW_ACCOUNT_FIELDS.openingBalance,
    color: account.color ?? COLOR_SWATCHES[0],
  };
}

/** Upper-cased and trimmed; a field left blank means INR. */
export function normaliseCurrency(text: string): string {
  return text.toUpperCase().trim() || "INR";
}


export type { Checked };

export function checkCreateAccount(fields: AccountFormFields): Checked<CreateAccountPayload> {
  const name = fields.name.trim();
  if (!name) return { error: "Account name is required" };
  const opening = fields.openingBalance.trim() === "" ? Number.NaN : Number(fields.openingBalance);
  if (!Number.isFinite(opening) || opening < 0) return { error: "Opening balance must be a valid positive number or zero" };
  return {
    payload: { name, type: fields.type, currency: normaliseCurrency(fields.currency), opening_balance: opening, color: fields.color },
  };
}

/** No icon is sent: the page offers none, so an edit clears one set elsewhere. */
export function checkUpdateAccount(fields: AccountFormFields): Checked<UpdateAccountPayload> {
  const name = fields.name.trim();
  if (!name) return { error: "Account name is required" };
  return { payload: { name, type: fields.type, currency: normaliseCurrency(fields.currency), color: fields.color } };
}
