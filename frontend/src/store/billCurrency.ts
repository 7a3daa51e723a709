// The page-side twin of the back end's choice of the account that pays a bill: the bill's own
// account when it has one (archived or not, whatever its type), otherwise the active bank or cash
// account with the lowest id. A bill's amount is posted unconverted in that account's currency, so
// the pages label and confirm it in that currency.
import type { Account, BillItem, Id } from "./types";

/** The account a bill without an account of its own is paid from, or null when there is none. */
export function defaultPayingAccount(accounts: readonly Account[]): Account | null {
  let chosen: Account | null = null;
  for (const account of accounts) {
    if (account.is_archived !== 0 || (account.type !== "bank" && account.type !== "cash")) continue;
    if (chosen === null || account.id < chosen.id) chosen = account;
  }
  return chosen;
}

/**
 * The currency a payment from `accountId` (null: the default account) is posted in. When that
 * account is not among the loaded ones (an archived account, or none to pay from), the base currency.
 */
export function billPostingCurrency(accountId: Id | null, accounts: readonly Account[], baseCurrency: string): string {
  const account = accountId === null ? defaultPayingAccount(accounts) : accounts.find((a) => a.id === accountId);
  return account?.currency || baseCurrency;
}

/** The currency of a listed bill, found by its id (the reminder records carry no account id). */
export function currencyOfBill(
  billId: Id,
  bills: readonly BillItem[],
  accounts: readonly Account[],
  baseCurrency: string,
): string {
  const bill = bills.find((b) => b.id === billId);
  return bill ? billPostingCurrency(bill.account_id, accounts, baseCurrency) : baseCurrency;
}
