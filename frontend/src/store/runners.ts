// The three action patterns, shared by every table-driven action.
import type { StoreAccess } from "./access";
import type { ActionRow, Reload } from "./actionTable";
import { errorMessage } from "./invoke";
import type { LoadRow } from "./loadTable";
import { sameJson } from "./sameJson";

type AnyFn = (...params: unknown[]) => Promise<unknown>;

/** Load: set the one field; on failure record (or log) the message. Never throws. */
export async function runLoad(api: StoreAccess, row: LoadRow<unknown[], unknown>, params: unknown[]) {
  try {
    if (row.fetch) {
      const result = await row.fetch(api, ...params);
      return row.returns ? result : undefined;
    }
    const result = await api.session.calls.invokeShared(row.command, row.args ? row.args(...params) : {});
    // An unchanged answer keeps the value held, so nothing that shows it is drawn again (the dashboard
    // reads again on every visit what the start-up has just read).
    if (!sameJson(api.get()[row.field as keyof ReturnType<StoreAccess["get"]>], result)) api.set({ [row.field]: result });
    return row.returns ? result : undefined;
  } catch (err) {
    if (row.logFailureAs) console.error(row.logFailureAs, err);
    else api.set({ error: errorMessage(err) });
    return row.returns?.failureValue;
  }
}

function runReload(api: StoreAccess, reload: Reload): Promise<unknown> {
  if (typeof reload === "function") return reload(api);
  const [name, ...params] = typeof reload === "string" ? [reload] : reload;
  return (api.get()[name] as AnyFn)(...params);
}

/** Re-loads record their own failures, so they never fail the change that started them. */
export async function runReloads(api: StoreAccess, reloads: readonly Reload[], sequential = false) {
  if (sequential) {
    for (const reload of reloads) await runReload(api, reload).catch(() => undefined);
  } else {
    await Promise.allSettled(reloads.map((reload) => runReload(api, reload)));
  }
}

function buildArgs(row: ActionRow, params: unknown[]): Record<string, unknown> {
  const args: Record<string, unknown> = {};
  (row.args ?? []).forEach((key, index) => {
    const given = params[index];
    const value = row.defaults && key in row.defaults ? (given ?? row.defaults[key]) : given;
    if (value !== undefined) args[key] = value;
  });
  return args;
}

/** Change or fetch: call, then store / check / re-load as the row says. */
export async function runAction(api: StoreAccess, row: ActionRow, params: unknown[]): Promise<unknown> {
  let result: unknown;
  try {
    result = await api.session.calls.invoke(row.command, buildArgs(row, params));
    if (row.storeResultIn) api.set({ [row.storeResultIn]: result });
    if (row.afterSuccess) await row.afterSuccess(api);
  } catch (err) {
    const soft = row.softFailure;
    if (soft) {
      if (soft.log) console.error(soft.log, err);
      if (soft.recordError) api.set({ error: errorMessage(err) });
      return soft.value;
    }
    const message = errorMessage(err);
    api.set({ error: message });
    throw new Error(message);
  }
  if (row.reloads && (!row.reloadWhen || row.reloadWhen(result))) {
    await runReloads(api, row.reloads, row.sequential);
  }
  return row.returnsNothing ? undefined : result;
}
