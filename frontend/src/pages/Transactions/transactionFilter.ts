// The Transactions page's filter controls and the back-end filter they stand for. Which rows a filter
// selects is the back end's alone: the page shows the list it answers.
import type { Transaction, TransactionFilter, TransactionType } from "../../store/types";

export type TypeChoice = "all" | TransactionType;
export type StatusChoice = "all" | "confirmed" | "pending";

export interface FilterControls {
  search: string;
  type: TypeChoice;
  /** "all" or an account id as text (a select's value). */
  account: string;
  /** "all" or a category id as text. */
  category: string;
  /** "all" or a tag name. */
  tag: string;
  status: StatusChoice;
  startDate: string;
  endDate: string;
}

export const INITIAL_CONTROLS: FilterControls = {
  search: "",
  type: "all",
  account: "all",
  category: "all",
  tag: "all",
  status: "all",
  startDate: "",
  endDate: "",
};

/** A fresh filter holding only the keys whose control restricts something. */
export function buildTransactionFilter(controls: FilterControls): TransactionFilter {
  const filter: TransactionFilter = {};
  const search = controls.search.trim();
  if (search) filter.search_query = search;
  if (controls.type !== "all") filter.txn_type = controls.type;
  if (controls.account !== "all") filter.account_id = Number(controls.account);
  if (controls.category !== "all") filter.category_id = Number(controls.category);
  if (controls.tag !== "all") filter.tag = controls.tag;
  if (controls.status !== "all") filter.is_confirmed = controls.status === "confirmed";
  if (controls.startDate) filter.start_date = controls.startDate;
  if (controls.endDate) filter.end_date = controls.endDate;
  return filter;
}

export interface TransactionTotals {
  count: number;
  inflows: number;
  outflows: number;
  net: number;
}

/**
 * Sums of the listed rows in the base currency; transfers count in neither. Base amounts carry two
 * decimals, so they are added as whole cents: a net of exactly zero stays zero, not -1e-13.
 */
export function transactionTotals(rows: readonly Transaction[]): TransactionTotals {
  let inflowCents = 0;
  let outflowCents = 0;
  for (const txn of rows) {
    if (txn.type === "income") inflowCents += Math.round(txn.base_amount * 100);
    else if (txn.type === "expense") outflowCents += Math.round(txn.base_amount * 100);
  }
  return {
    count: rows.length,
    inflows: inflowCents / 100,
    outflows: outflowCents / 100,
    net: (inflowCents - outflowCents) / 100,
  };
}
