import { create } from "zustand";
import type { StoreAccess } from "./access";
import { createStoreSession } from "./session";
import { actionTable, type ActionRow, type TableActions } from "./actionTable";
import { createCoreActions, type AppStore } from "./coreActions";
import { initialFields } from "./fields";
import { loadTable, type LoadActions, type LoadRow } from "./loadTable";
import { runAction, runLoad } from "./runners";

// Each row becomes a member that runs its pattern with the caller's parameters; the precise
// signature of every member comes from the row's types (LoadActions, TableActions).
function bindTable<Row>(table: Record<string, Row>, run: (row: Row, params: unknown[]) => Promise<unknown>) {
  const actions: Record<string, (...params: unknown[]) => Promise<unknown>> = {};
  for (const [name, row] of Object.entries(table)) actions[name] = (...params) => run(row, params);
  return actions;
}

/** A fresh store with its session; the application uses the one `useAppStore`, tests make their own. */
export function createAppStore() {
  const session = createStoreSession();
  const store = create<AppStore>()((set, get) => {
    const api: StoreAccess = { get, set, session };
    const loads = bindTable(loadTable, (row, params) => runLoad(api, row as unknown as LoadRow<unknown[], unknown>, params));
    const actions = bindTable(actionTable, (row, params) => runAction(api, row as unknown as ActionRow, params));
    return {
      ...initialFields(),
      ...(loads as unknown as LoadActions),
      ...(actions as unknown as TableActions),
      ...createCoreActions(set, get, session),
    };
  });
  return Object.assign(store, { session });
}

export const useAppStore = createAppStore();
