import { describe, expect, it } from "vitest";
import type { Transaction, TransactionFilter } from "../../store/types";
import {
  INITIAL_CONTROLS,
  buildTransactionFilter,
  matchesTransactionFilter,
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

describe("selecting rows already loaded", () => {
  // Each case: the filter, and for a list of rows whether the back end would return each.
  it.each<[string, TransactionFilter, Array<[Partial<Transaction>, boolean]>]>([
    ["an account as source or destination", { account_id: 2 }, [
      [{ account_id: 2 }, true],
      [{ account_id: 1, type: "transfer", transfer_to_account_id: 2 }, true],
      [{ account_id: 1 }, false],
    ]],
    ["a category", { category_id: 5 }, [[{ category_id: 5 }, true], [{ category_id: null }, false]]],
    ["a type, all meaning none", { txn_type: "income" }, [[{ type: "income" }, true], [{ type: "expense" }, false]]],
    ["the type all", { txn_type: "all" }, [[{ type: "transfer" }, true]]],
    ["dates inclusive, the end to the end of its day", { start_date: "2024-03-01", end_date: "2024-03-31" }, [
      [{ txn_date: "2024-03-01" }, true],
      [{ txn_date: "2024-03-31 18:30:00" }, true],
      // The end day's last moments in the forms an import stores.
      [{ txn_date: "2024-03-31T10:30:05" }, true],
      [{ txn_date: "2024-03-31 23:59:59.500" }, true],
      [{ txn_date: "2024-04-01 00:00:00" }, false],
      [{ txn_date: "2024-02-29" }, false],
      [{ txn_date: "2024-04-01" }, false],
    ]],
    ["the status", { is_confirmed: false }, [[{ is_confirmed: 0 }, true], [{ is_confirmed: 1 }, false]]],
    ["an exact tag name", { tag: "trip" }, [[{ tags: ["food", "trip"] }, true], [{ tags: ["Trip"] }, false]]],
    ["a search in note, category and account, ASCII without case", { search_query: "RENT" }, [
      [{ note: "March rent" }, true],
      [{ category_name: "Rent & Housing" }, true],
      [{ account_name: "Rentals" }, true],
      [{ note: "Groceries" }, false],
    ]],
    ["a search whose % and _ act as wildcards", { search_query: "a_b" }, [
      [{ note: "axb" }, true],
      [{ note: "a_b" }, true],
      [{ note: "ab" }, false],
    ]],
    ["a search with a percent sign", { search_query: "50%" }, [[{ note: "paid 50 bucks" }, true], [{ note: "5 0" }, false]]],
    ["a search outside ASCII, compared exactly", { search_query: "é" }, [[{ note: "café" }, true], [{ note: "CAFÉ" }, false]]],
    ["a search with pattern characters", { search_query: "(1+1)" }, [[{ note: "sum (1+1) done" }, true], [{ note: "11" }, false]]],
  ])("%s", (_case, filter, cases) => {
    const matches = matchesTransactionFilter(filter);
    for (const [patch, expected] of cases) expect(matches(txn(patch)), JSON.stringify(patch)).toBe(expected);
  });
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
