import { describe, expect, it } from "vitest";
import type { Transaction, TransactionFilter } from "../../store/types";
import {
  INITIAL_CONTROLS,
  buildTransactionFilter,
  transactionTotals,
  type FilterControls,
} from "./transactionFilter";

describe("building the filter", () => {
  it.each<[string, Partial<FilterControls>, TransactionFilter]>([
    ["nothing chosen", {}, {}],
    ["a search of blanks", { search: "   " }, {}],
    ["a search with blanks around it", { search: "  rent " }, { search_query: "rent" }],
    ["a type", { type: "expense" }, { txn_type: "expense" }],
    ["an account and a category", { account: "12", category: "3" }, { account_id: 12, category_id: 3 }],
    ["a tag", { tag: " Trip" }, { tag: " Trip" }],
    ["confirmed only", { status: "confirmed" }, { is_confirmed: true }],
    ["pending only", { status: "pending" }, { is_confirmed: false }],
    ["an end date alone", { endDate: "2024-03-31" }, { end_date: "2024-03-31" }],
    ["both dates", { startDate: "2024-03-01", endDate: "2024-03-31" }, { start_date: "2024-03-01", end_date: "2024-03-31" }],
  ])("%s", (_case, controls, expected) => {
    expect(buildTransactionFilter({ ...INITIAL_CONTROLS, ...controls })).toEqual(expected);
  });
});

let nextId = 1;
const txn = (patch: Partial<Transaction>): Transaction => ({
  id: nextId++,
  account_id: 1,
  account_name: "Savings",
  account_currency: "INR",
  type: "expense",
  category_id: null,
  category_name: null,
  category_icon: null,
  category_color: null,
  transfer_to_account_id: null,
  transfer_to_account_name: null,
  transfer_to_account_currency: null,
  amount: 1,
  base_amount: 1,
  exchange_rate_used: 1,
  payment_type: null,
  txn_date: "2024-03-15",
  note: null,
  is_confirmed: 1,
  recurring_rule_id: null,
  tags: [],
  created_at: "2024-03-15 10:00:00",
  ...patch,
});

describe("totals", () => {
  it("adds income and expense rows in the base currency and leaves transfers out", () => {
    const rows = [
      txn({ type: "income", base_amount: 0.1 }),
      txn({ type: "income", base_amount: 0.2 }),
      txn({ type: "expense", base_amount: 0.3 }),
      txn({ type: "transfer", base_amount: 500 }),
    ];
    expect(transactionTotals(rows)).toEqual({ count: 4, inflows: 0.3, outflows: 0.3, net: 0 });
    expect(transactionTotals([txn({ type: "expense", base_amount: 12.5 })]).net).toBe(-12.5);
  });
});
