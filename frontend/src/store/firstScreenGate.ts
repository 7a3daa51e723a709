// While the first screen after the splash is drawn, in steps, whole reads of the transaction list wait:
// parsing and decoding 100,000 rows holds the window for a second, and landing between two steps it would
// hold the first screen back by as much. The page that draws in steps closes the gate and opens it when
// done; without it (no such page) nothing waits.
import type { StoreAccess } from "./access";

interface Gate {
  opened: Promise<void>;
  open: () => void;
}

const gates = new WeakMap<StoreAccess["get"], Gate>();

export function setDrawingFirstScreen(api: StoreAccess, drawing: boolean) {
  const gate = gates.get(api.get);
  if (drawing && !gate) {
    let open = () => {};
    const opened = new Promise<void>((resolve) => (open = resolve));
    gates.set(api.get, { opened, open });
  } else if (!drawing && gate) {
    gates.delete(api.get);
    gate.open();
  }
}

/** Resolves at once, or once the first screen has been drawn. */
export function untilFirstScreenDrawn(api: StoreAccess): Promise<void> | null {
  return gates.get(api.get)?.opened ?? null;
}
