// Records for the page tests of this folder.
import type { Account, Category, Transaction } from "../store/types";
import type { InvestmentHolding } from "../store/types";

export function makeAccount(id: number, patch: Partial<Account> = {}): Account {
  return {
    id,
    name: `Account ${id}`,
    type: "bank",
    currency: "INR",
    opening_balance: 0,
    current_balance: 1000,
    icon: null,
    color: null,
    is_archived: 0,
    created_at: "2026-01-01 00:00:00",
    ...patch,
  };
}

export function makeCategory(id: number, patch: Partial<Category> = {}): Category {
  return { id, name: `Category ${id}`, kind: "expense", parent_id: null, icon: null, color: null, ...patch };
}

export function makeTransaction(id: number, patch: Partial<Transaction> = {}): Transaction {
  return {
    id,
    account_id: 1,
    account_name: "Account 1",
    account_currency: "INR",
    type: "expense",
    category_id: null,
    category_name: null,
    category_icon: null,
    category_color: null,
    transfer_to_account_id: null,
    transfer_to_account_name: null,
    transfer_to_account_currency: null,
    amount: 10,
    base_amount: 10,
    exchange_rate_used: 1,
    payment_type: null,
    txn_date: "2026-01-15",
    note: null,
    is_confirmed: 1,
    recurring_rule_id: null,
    tags: [],
    created_at: "2026-01-15 09:00:00",
    ...patch,
  };
}

export function makeHolding(id: number, patch: Partial<InvestmentHolding> = {}): InvestmentHolding {
  return {
    id,
    account_id: 1,
    account_name: "Broker",
    asset_type: "stock",
    symbol: `SYM${id}`,
    name: null,
    quantity: 1,
    avg_buy_price: 100,
    currency: "INR",
    last_price: 100,
    last_price_updated_at: "2026-12-16 09:00:00",
    notes: null,
    is_archived: 0,
    invested_value: 100,
    current_value: 100,
    unrealized_pnl: 0,
    unrealized_pnl_percent: 0,
    base_currency: "INR",
    exchange_rate_used: 1,
    base_invested_value: 100,
    base_current_value: 100,
    base_unrealized_pnl: 0,
    days_since_update: 0,
    ...patch,
  };
}
