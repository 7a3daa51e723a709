import type { StoreFields } from "./fields";
import type { LoadActions } from "./loadTable";

/** What the table-driven actions may touch: the fields and the load actions. */
export interface StoreAccess {
  get: () => StoreFields & LoadActions;
  set: (partial: Partial<StoreFields>) => void;
}
