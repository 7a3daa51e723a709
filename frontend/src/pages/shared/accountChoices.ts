// How the pickers of accounts show an account beside its balance. The balance is always in the
// account's own currency: a dollar balance written with the base currency's sign reads as another amount.
import { formatCurrency } from "../../format";
import type { Account } from "../../store/types";

/** The account's balance through the amount formatter, in the account's currency. */
export function accountBalanceText(account: Pick<Account, "current_balance" | "currency">): string {
  return formatCurrency(account.current_balance, account.currency);
}

/** "Everyday (INR 5000.00)": the name, then the currency code and the balance with two decimals. */
export function accountCodeBalanceLabel(account: Pick<Account, "name" | "current_balance" | "currency">): string {
  return `${account.name} (${account.currency} ${Number(account.current_balance).toFixed(2)})`;
}
