import type { StoreFields } from "./fields";
import type { LoadActions } from "./loadTable";
import type { StoreSession } from "./session";

/** What the table-driven actions may touch: the fields, the load actions and the store's session. */
export interface StoreAccess {
  get: () => StoreFields & LoadActions;
  set: (partial: Partial<StoreFields>) => void;
  session: StoreSession;
}
