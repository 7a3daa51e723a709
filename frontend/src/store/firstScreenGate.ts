// While the first screen after the splash is drawn, in steps, whole reads of the transaction list wait:
// parsing and decoding 100,000 rows holds the window for a second, and landing between two steps it would
// hold the first screen back by as much. The page that draws in steps closes the gate and opens it when
// done; without it (no such page) nothing waits. A start that finds the list short (too few recent rows
// for the dashboard) lets list reads through at once: the dashboard draws its rows from the list then.
import type { StoreAccess } from "./access";

interface Gate {
  opened: Promise<void>;
  open: () => void;
}

const gates = new WeakMap<StoreAccess["get"], Gate>();
// Stores whose list reads go through for the rest of this first screen.
const letThrough = new WeakSet<StoreAccess["get"]>();

export function setDrawingFirstScreen(api: StoreAccess, drawing: boolean) {
  const gate = gates.get(api.get);
  if (drawing && !gate && !letThrough.has(api.get)) {
    let open = () => {};
    const opened = new Promise<void>((resolve) => (open = resolve));
    gates.set(api.get, { opened, open });
  } else if (!drawing) {
    letThrough.delete(api.get);
    if (gate) {
      gates.delete(api.get);
      gate.open();
    }
  }
}

/** Opens the gate, and keeps it open until the first screen is drawn or the collections are read again. */
export function letListReadsThrough(api: StoreAccess) {
  letThrough.add(api.get);
  const gate = gates.get(api.get);
  if (gate) {
    gates.delete(api.get);
    gate.open();
  }
}

/** A new read of every collection: what an earlier one let through no longer holds. */
export function forgetListReadsLetThrough(api: StoreAccess) {
  letThrough.delete(api.get);
}

/** Resolves at once, or once the first screen has been drawn. */
export function untilFirstScreenDrawn(api: StoreAccess): Promise<void> | null {
  return gates.get(api.get)?.opened ?? null;
}

// Whether the root shows the main layout (the page area) now, for the stores whose screens a root draws.
// The first screen's page closes the gate as it renders, so once the layout is committed a list read
// asked for then waits for its steps. Without a root (no screens drawn) nothing waits for it.
interface Layout {
  shown: boolean;
  waiters: (() => void)[];
}
const layouts = new WeakMap<StoreAccess["get"], Layout>();

export function setMainLayoutShown(api: StoreAccess, shown: boolean) {
  const layout = layouts.get(api.get) ?? { shown: false, waiters: [] };
  layouts.set(api.get, layout);
  layout.shown = shown;
  if (!shown) return;
  const waiters = layout.waiters.splice(0);
  for (const resolve of waiters) resolve();
}

/** Resolves at once where no root draws the screens or the main layout is shown; else once it is. */
export function untilMainLayoutShown(api: StoreAccess): Promise<void> | null {
  const layout = layouts.get(api.get);
  if (!layout || layout.shown) return null;
  return new Promise((resolve) => layout.waiters.push(resolve));
}
