// Where one start's time goes, as the page saw it: starts the real program once on a generated book and
// prints, in milliseconds from the launch, what page-probe.js recorded (the first frame, the marks of the
// start, every stretch over 50 ms without a turn for a timer, every command sent and answered, the large
// parses and fetches, the frames whose drawing took long) as one line of JSON.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- node e2e/perf/start-timeline.mjs [TRANSACTIONS]
//
// TAVRINE_BINARY and TAVRINE_GENERATOR as for large-book.mjs; TRANSACTIONS defaults to 100000.
import { App } from "../lib/app.mjs";
import { tid } from "../lib/pages.mjs";
import { WAIT_DASHBOARD_PAINTED, launchedAtMs, probeEnv, readProbe, startFigures } from "./probe.mjs";
import { LONG } from "./timing.mjs";
import { writeBook } from "./book.mjs";

const transactions = Number(process.argv[2] ?? 100000);

const app = new App();
app.options.env = probeEnv(app.root);
try {
  writeBook(app, transactions);
  await app.start();
  await app.driver.setTimeouts({ script: LONG });
  await app.find(tid("dashboard-page"), LONG);
  await app.executeAsync(WAIT_DASHBOARD_PAINTED);
  // What follows the dashboard (the transaction list arriving) is part of the picture.
  await app.executeAsync("const done = arguments[0]; setTimeout(done, 3000);");
  const probe = await readProbe(app);
  const launched = launchedAtMs(app.root);
  const fromLaunch = (t) => Math.round(probe.timeOrigin + t - launched);
  const slowFrames = probe.after.filter(([, ms]) => ms > 30).map(([frame, ms]) => [fromLaunch(frame), Math.round(ms)]);
  console.log(JSON.stringify({ transactions, ...startFigures(probe, launched), slowFrames }));
} finally {
  await app.stop();
  app.cleanUp();
}
