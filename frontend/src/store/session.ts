// What one store keeps beside its fields: made with the store and gone with it, so that two stores (the
// application's and each test's) never share a list, a gate or a read in flight.
import { FirstScreenGate } from "./firstScreenGate";
import { createBridgeCalls, type BridgeCalls } from "./invoke";
import { createTransactionListState, type TransactionListState } from "./transactionChanges";

export interface StoreSession {
  readonly calls: BridgeCalls;
  readonly list: TransactionListState;
  readonly firstScreen: FirstScreenGate;
  /**
   * Set by a start-up (or unlock) load and taken by the dashboard's first mount after it, whose loads
   * would only ask again for what that load has just read (coreActions.ts).
   */
  startupLoadsAnswered: boolean;
}

export function createStoreSession(): StoreSession {
  return {
    calls: createBridgeCalls(),
    list: createTransactionListState(),
    firstScreen: new FirstScreenGate(),
    startupLoadsAnswered: false,
  };
}
