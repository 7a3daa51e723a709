// While the first screen after the splash is drawn, in steps, whole reads of the transaction list wait:
// parsing and decoding 100,000 rows holds the window for a second, and landing between two steps it would
// hold the first screen back by as much. The page that draws in steps closes the gate and opens it when
// done; without it (no such page) nothing waits. A start that finds the list short (too few recent rows
// for the dashboard) lets list reads through at once: the dashboard draws its rows from the list then.
//
// The start-up's list read also waits until the root shows the main layout (the page area): the first
// screen's page closes the gate as it is committed, so a list read asked for after that waits for its
// steps. Without a root (no screens drawn) nothing waits for it.
export class FirstScreenGate {
  private gate: { opened: Promise<void>; open: () => void } | null = null;
  // List reads go through for the rest of this first screen.
  private letThrough = false;
  private layout: { shown: boolean; waiters: (() => void)[] } | null = null;

  setDrawing(drawing: boolean) {
    if (drawing && !this.gate && !this.letThrough) {
      let open = () => {};
      const opened = new Promise<void>((resolve) => (open = resolve));
      this.gate = { opened, open };
    } else if (!drawing) {
      this.letThrough = false;
      this.openGate();
    }
  }

  /** Opens the gate, and keeps it open until the first screen is drawn or the collections are read again. */
  letListReadsThrough() {
    this.letThrough = true;
    this.openGate();
  }

  /** A new read of every collection: what an earlier one let through no longer holds. */
  forgetListReadsLetThrough() {
    this.letThrough = false;
  }

  /** Null at once, or a promise that resolves once the first screen has been drawn. */
  untilDrawn(): Promise<void> | null {
    return this.gate?.opened ?? null;
  }

  /** Told by the root whether it shows the main layout now. */
  setMainLayoutShown(shown: boolean) {
    const layout = (this.layout ??= { shown: false, waiters: [] });
    layout.shown = shown;
    if (!shown) return;
    for (const resolve of layout.waiters.splice(0)) resolve();
  }

  /** Null where no root draws the screens or the main layout is shown; else a promise of it. */
  untilMainLayoutShown(): Promise<void> | null {
    const layout = this.layout;
    if (!layout || layout.shown) return null;
    return new Promise((resolve) => layout.waiters.push(resolve));
  }

  private openGate() {
    const gate = this.gate;
    this.gate = null;
    gate?.open();
  }
}
