import { convertAmount } from "../store/exchangeRate";
import type { Account, ExchangeRateItem } from "../store/types";

/**
 * Bank and cash balances of the accounts that are not archived, in the base currency. Balances in
 * another currency are converted first: adding rupees to euros as they stand gives no figure at all.
 */
export function liquidFunds(
  accounts: readonly Account[],
  baseCurrency: string,
  rates: readonly ExchangeRateItem[],
): number {
  let total = 0;
  for (const account of accounts) {
    if (account.is_archived !== 0 || (account.type !== "bank" && account.type !== "cash")) continue;
    total += convertAmount(Number(account.current_balance ?? 0) || 0, account.currency, baseCurrency, rates);
  }
  return total;
}
