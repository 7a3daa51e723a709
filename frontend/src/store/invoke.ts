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
 * Calls a back-end command. The promise resolves with the command's JSON result and rejects with
 * the command's error text, unchanged.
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

/** The text of a rejection: an error's message, or the rejected value (the back end's text) as text. */
export function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}
