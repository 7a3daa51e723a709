import { vi } from "vitest";

/**
 * The window's layout, as far as the charts ask for it: every box observed is reported at `width` ×
 * `height` in a task of its own, as the web view reports it after layout. Undone by vi.unstubAllGlobals().
 */
export function stubSizedBoxes(width: number, height: number): void {
  class SizedBoxes {
    constructor(private readonly report: ResizeObserverCallback) {}
    observe(target: Element) {
      setTimeout(() => this.report([{ target, contentRect: { width, height } } as ResizeObserverEntry], this as unknown as ResizeObserver));
    }
    unobserve() {}
    disconnect() {}
  }
  vi.stubGlobal("ResizeObserver", SizedBoxes);
}
