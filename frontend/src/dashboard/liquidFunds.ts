import { addFigures } from "../format/money";
import { convertBalance } from "../store/exchangeRate";
import type { Account, ExchangeRateItem } from "../store/types";

/**
 * Bank and cash balances of the accounts that are not archived, in the base currency. Balances in
 * another currency are converted first: adding rupees to euros as they stand gives no figure at all.
 * Each is rounded on its own, as in the back end's bank and cash totals, so the figure is their sum.
 */
export function liquidFunds(
  accounts: readonly Account[],
  baseCurrency: string,
  rates: readonly ExchangeRateItem[],
): number {
  const balances: number[] = [];
  for (const account of accounts) {
    if (account.is_archived !== 0 || (account.type !== "bank" && account.type !== "cash")) continue;
    balances.push(convertBalance(Number(account.current_balance ?? 0) || 0, account.currency, baseCurrency, rates));
  }
  return addFigures(balances);
}
