import type { CommandArgs, CommandName, CommandResult } from "./commands";

// The bridge object the desktop shell injects at document start; absent in a plain browser.
export interface TavrineIpcBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __TAVRINE_IPC__?: TavrineIpcBridge;
  }
}

export const NO_BRIDGE_ERROR = "The desktop bridge is not available";

export function hasBridge(): boolean {
  return typeof window !== "undefined" && window.__TAVRINE_IPC__ !== undefined;
}

/**
 * Calls a back-end command. The promise resolves with the command's JSON result and rejects with the
 * command's error text, unchanged. Inside the store, calls go through its own `BridgeCalls` instead.
 */
export function invoke<C extends CommandName>(cmd: C, args?: CommandArgs<C>): Promise<CommandResult<C>>;
export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
export function invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const bridge = typeof window !== "undefined" ? window.__TAVRINE_IPC__ : undefined;
  if (!bridge) return Promise.reject(NO_BRIDGE_ERROR);
  try {
    return Promise.resolve(bridge.invoke(cmd, args));
  } catch (err) {
    return Promise.reject(err);
  }
}

export interface Invoke {
  <C extends CommandName>(cmd: C, args?: CommandArgs<C>): Promise<CommandResult<C>>;
  (cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** A store's calls to the back end. */
export interface BridgeCalls {
  /** A call; any call may write. */
  invoke: Invoke;
  /** A read that shares its request with an identical read of the store still in flight (see below). */
  invokeShared: Invoke;
}

// Reads that are in flight together with the same arguments, and with no other call of the store between
// them, share one request: their answers would be the same. A read asked after any other call must not
// share an answer asked for before it.
export function createBridgeCalls(): BridgeCalls {
  let writeGeneration = 0;
  const sharedReads = new Map<string, Promise<unknown>>();
  const call = (cmd: string, args: Record<string, unknown> = {}) => {
    writeGeneration++;
    return invoke(cmd, args);
  };
  const shared = (cmd: string, args: Record<string, unknown> = {}) => {
    const key = `${writeGeneration}\u0000${cmd}\u0000${JSON.stringify(args)}`;
    const running = sharedReads.get(key);
    if (running) return running;
    const request = invoke(cmd, args);
    sharedReads.set(key, request);
    const forget = () => {
      if (sharedReads.get(key) === request) sharedReads.delete(key);
    };
    request.then(forget, forget);
    return request;
  };
  return { invoke: call as Invoke, invokeShared: shared as Invoke };
}

/** The text of a rejection: an error's message, or the rejected value (the back end's text) as text. */
export function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}
