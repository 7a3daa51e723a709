// The fonts of the first screen, looked up while the splash waits for the back end.
//
// The style sheet's font stack begins with families most Linux desktops do not have (-apple-system,
// BlinkMacSystemFont, Segoe UI, Roboto). For every size and weight it meets for the first time, WebKit asks
// the font configuration for each of them in turn before it reaches one that exists: some 10 ms a size and
// weight, and the dashboard and the sidebar use some twenty of them, all met in the first screen's one
// layout. Meeting them here, one per task while the splash shows, leaves that layout only its own work.

interface Sample {
  size: number; // px
  weight: number;
  /** Letter-spaced text is set without ligatures: a font of its own. */
  spaced?: boolean;
  mono?: boolean;
}

// The text styles of the dashboard and the sidebar as they draw them (size, weight, spacing), the dark
// theme's first, then those only the light theme adds (it draws "black" at 900, the dark one at 800).
const FIRST_SCREEN: readonly Sample[] = [
  ...[[14, 800], [12, 400], [14, 700], [16, 800], [10, 800], [11, 800], [16, 400], [14, 400], [12, 700], [10, 700],
    [24, 800], [30, 800], [20, 800], [16, 700], [10, 600], [11, 400], [12, 800], [18, 800], [10, 400]].map(
    ([size, weight]) => ({ size, weight }),
  ),
  { size: 12, weight: 700, spaced: true },
  { size: 10, weight: 700, spaced: true },
  { size: 10, weight: 800, mono: true },
  { size: 10, weight: 700, mono: true },
  { size: 12, weight: 800, mono: true },
  ...[[14, 900], [10, 900], [11, 900], [16, 900], [24, 900], [30, 900], [20, 900], [18, 900], [12, 900]].map(
    ([size, weight]) => ({ size, weight }),
  ),
];

let stopRunning: (() => void) | null = null;

/** Starts looking the fonts up, a few per task, unless it runs already; stopFontWarmUp ends it. */
export function startFontWarmUp() {
  if (stopRunning !== null || typeof document === "undefined" || !document.body) return;
  const box = document.createElement("div");
  box.setAttribute("aria-hidden", "true");
  // Out of sight and out of the page's own layout: laying it out touches nothing else.
  box.style.cssText = "position:absolute;left:-10000px;top:0;visibility:hidden;contain:strict;width:1px;height:1px;overflow:hidden";
  document.body.appendChild(box);
  const queue = [...FIRST_SCREEN];
  let stopped = false;
  // Each task posts the next as a message: a chain of timers would wait 4 ms between tasks (the nesting
  // clamp), time the splash spends waiting on the back end all the same.
  const tasks = typeof MessageChannel === "function" ? new MessageChannel() : null;
  const post = () => (tasks ? tasks.port2.postMessage(null) : setTimeout(next, 0));
  const stop = () => {
    stopped = true;
    tasks?.port1.close();
    box.remove();
    stopRunning = null;
  };
  // As many samples per task as fit in a frame's time, so the splash keeps moving.
  function next() {
    if (stopped) return;
    const until = performance.now() + 12;
    do {
      const sample = queue.shift();
      if (!sample) return stop();
      const line = document.createElement("span");
      line.className = sample.mono ? "font-mono" : "";
      line.style.fontSize = `${sample.size}px`;
      line.style.fontWeight = String(sample.weight);
      if (sample.spaced) line.style.letterSpacing = "0.05em";
      line.textContent = "Tavrine 0123456789 ₹$€ • → ⇄";
      box.appendChild(line);
      void line.offsetWidth; // lays the sample out, which looks its font up
    } while (performance.now() < until);
    post();
  }
  if (tasks) tasks.port1.onmessage = next;
  // From the task after the first frame: the splash is drawn first.
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => post());
  else post();
  stopRunning = stop;
}

/** Ends the look-ups once the first screen draws itself: from then on its own layout meets the rest. */
export function stopFontWarmUp() {
  stopRunning?.();
}
