// How the pickers of accounts show an account beside its balance. The balance is always in the
// account's own currency: a dollar balance written with the base currency's sign reads as another amount.
import { formatCurrency } from "../../format";
import type { Account } from "../../store/types";

/** The account's balance through the amount formatter, in the account's currency. */
export function accountBalanceText(account: Pick<Account, "current_balance" | "currency">): string {
  return formatCurrency(account.current_balance, account.currency);
}

/** "Everyday (₹5,000.00)": the name, then the balance in the account's currency. */
export function accountCodeBalanceLabel(account: Pick<Account, "name" | "current_balance" | "currency">): string {
  return `${account.name} (${accountBalanceText(account)})`;
}
