// The transaction list of one filter as the store's session keeps it (store/transactionChanges.ts), for a
// page that shows its own filtered list: the page asks for it with `loadTransactions(filter)`, and every
// change made anywhere brings it up to date. Until the filter's list has been read, the list shown before
// stays (the previous filter's rows, while a search is on its way).
import { useCallback, useRef, useSyncExternalStore } from "react";
import { useAppStore } from "./useAppStore";
import { filterKey, watchTransactionList } from "./transactionChanges";
import type { Transaction, TransactionFilter } from "./types";

const NONE: Transaction[] = [];

export function useKeptTransactions(filter: TransactionFilter): Transaction[] {
  const state = useAppStore.session.list;
  const key = filterKey(filter);
  const shown = useRef<Transaction[]>(NONE);
  const subscribe = useCallback(
    (onChange: () => void) => watchTransactionList(state, key, onChange),
    [state, key],
  );
  const kept = useSyncExternalStore(subscribe, () => state.kept.get(key)?.list ?? null);
  const list = kept ?? shown.current;
  shown.current = list;
  return list;
}
