// The currency a bill's or a recurring rule's amount is in, for every page that shows or converts one.
// The amount is posted unconverted in its account's currency. The back end carries that currency on the
// record (`account_currency`), archived account or not, since the store holds only active accounts. A
// bill without an account of its own is paid from the back end's default account (its own account when
// it has one, otherwise the active bank or cash account with the lowest id), so it takes that account's
// currency.
import type { Account, BillItem, Id, RecurringRule } from "./types";

/** The account a bill without an account of its own is paid from, or null when there is none. */
export function defaultPayingAccount(accounts: readonly Account[]): Account | null {
  let chosen: Account | null = null;
  for (const account of accounts) {
    if (account.is_archived !== 0 || (account.type !== "bank" && account.type !== "cash")) continue;
    if (chosen === null || account.id < chosen.id) chosen = account;
  }
  return chosen;
}

type CarriesCurrency = { account_id: Id | null; account_currency?: string | null };

/** The carried currency, else the loaded account's, else the base currency (an account row that is gone). */
function ownAccountCurrency(record: CarriesCurrency & { account_id: Id }, accounts: readonly Account[], baseCurrency: string): string {
  return record.account_currency || accounts.find((a) => a.id === record.account_id)?.currency || baseCurrency;
}

/** The currency a bill's amount is paid in. */
export function billCurrency(bill: CarriesCurrency, accounts: readonly Account[], baseCurrency: string): string {
  if (bill.account_id === null) return defaultPayingAccount(accounts)?.currency || baseCurrency;
  return ownAccountCurrency({ ...bill, account_id: bill.account_id }, accounts, baseCurrency);
}

/**
 * The currency of the bill form's amount: that of the chosen account (null: the default account). The
 * bill being edited tells the currency of its own account, which may be archived and so not loaded.
 */
export function billFormCurrency(
  accountId: Id | null,
  editing: BillItem | null,
  accounts: readonly Account[],
  baseCurrency: string,
): string {
  const carried = editing !== null && editing.account_id === accountId ? editing.account_currency : null;
  return billCurrency({ account_id: accountId, account_currency: carried }, accounts, baseCurrency);
}

/** The currency of a listed bill, found by its id (the reminder records carry no account id). */
export function currencyOfBill(
  billId: Id,
  bills: readonly BillItem[],
  accounts: readonly Account[],
  baseCurrency: string,
): string {
  const bill = bills.find((b) => b.id === billId);
  return bill ? billCurrency(bill, accounts, baseCurrency) : baseCurrency;
}

/** The currency a rule's amount is posted in: its account's, archived or not. */
export function ruleCurrency(
  rule: Pick<RecurringRule, "account_id"> & { account_currency?: string | null },
  accounts: readonly Account[],
  baseCurrency: string,
): string {
  return ownAccountCurrency(rule, accounts, baseCurrency);
}
