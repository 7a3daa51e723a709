// The bridge object the desktop shell injects at document start; absent in a plain browser.
interface TavrineIpcBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

interface Window {
  __TAVRINE_IPC__?: TavrineIpcBridge;
}
