// The Transactions page's filter controls, the back-end filter they stand for, and the same filter
// applied to rows already in the store.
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

/**
 * The database's LIKE '%text%': "%" matches any run, "_" any one character, ASCII letters match either
 * case and every other character only itself; nothing is escaped. The letters become character
 * classes, so a row's texts are tested as they are, without copying 100,000 of them.
 */
function likeContains(search: string): (value: string | null) => boolean {
  const source = Array.from(search, (char) => {
    if (char === "%") return "[\\s\\S]*";
    if (char === "_") return "[\\s\\S]";
    if (/^[A-Za-z]$/.test(char)) return `[${char.toLowerCase()}${char.toUpperCase()}]`;
    return char.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
  }).join("");
  const regex = new RegExp(source, "u");
  return (value) => value !== null && regex.test(value);
}

/**
 * The back end's selection as a test of one row, so the page can keep exactly its own rows when the
 * store holds a wider list (another page's unfiltered re-load). Every rule follows the query's:
 * text comparison of dates, the end date inclusive to the end of its day, exact tag names.
 */
export function matchesTransactionFilter(filter: TransactionFilter): (txn: Transaction) => boolean {
  const search = filter.search_query?.trim();
  const like = search ? likeContains(search) : null;
  // As the back end's bound: "~" sorts after the space, the "T" and every digit, so every stored time of the
  // end day, whatever its form, sorts under it.
  const endBound = filter.end_date ? `${filter.end_date}~` : null;
  const type = filter.txn_type && filter.txn_type !== "all" ? filter.txn_type : null;

  return (txn) => {
    if (filter.account_id != null && txn.account_id !== filter.account_id && txn.transfer_to_account_id !== filter.account_id) {
      return false;
    }
    if (filter.category_id != null && txn.category_id !== filter.category_id) return false;
    if (type !== null && txn.type !== type) return false;
    if (filter.start_date && txn.txn_date < filter.start_date) return false;
    if (endBound !== null && txn.txn_date >= endBound) return false;
    if (filter.is_confirmed != null && txn.is_confirmed !== (filter.is_confirmed ? 1 : 0)) return false;
    if (filter.tag && !txn.tags.includes(filter.tag)) return false;
    if (like && !(like(txn.note) || like(txn.category_name) || like(txn.account_name))) return false;
    return true;
  };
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

/** Whether the filter restricts anything at all (an empty one lists every row as it stands). */
export function isEmptyFilter(filter: TransactionFilter): boolean {
  return Object.keys(filter).length === 0;
}
