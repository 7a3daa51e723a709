// Injected at document start by a program started with --automation and TAVRINE_AUTOMATION_PRELOAD naming
// this file (src/platform/automation_preload.h); the measurement scripts read `window.__tavrineProbe`, or,
// when they started the program without a driver, the line this writes to the console (which the web view
// then writes to the program's standard error) once the dashboard is painted: "tavrine-probe " and the probe's JSON.
// It records, in performance.now() time:
//   frames   every animation frame from document start on (a gap between two is time the page drew
//            nothing: script, style, layout or paint);
//   after    per frame, the time from its animation callbacks to the next task: about what WebKit spent
//            on style, layout and paint of that frame;
//   marks    the first moment of what the start goes through (the main module asking for #root, React's
//            first commit, the splash, the main layout, the dashboard, the dashboard with no card busy);
//   parses   JSON.parse of texts over 64 KiB, with their length and time;
//   fetches  the page's fetches (the scheme's reply parts), start and end;
//   calls    every command sent through the bridge's message channel: sent, answered, name, answer length,
//            and its arguments' JSON when short (which list a load asked for);
//   tasks    stretches over 50 ms in which a 4 ms timer chain did not get a turn: one long task, or
//            several with no pause between them;
//   modules  the script files the page had asked for when the dashboard was whole: its module script and
//            every file the module loader preloads for a lazy import (the scheme's loads leave no resource
//            timing entries); a chart chunk among them is the first screen loading the chart library.
(() => {
  const now = () => performance.now();
  const probe = {
    t0: now(),
    timeOrigin: performance.timeOrigin,
    frames: [],
    after: [],
    marks: {},
    parses: [],
    fetches: [],
    longTasks: [],
    calls: [],
    tasks: [],
    modules: null,
    supported: typeof PerformanceObserver === "function" ? [...(PerformanceObserver.supportedEntryTypes ?? [])] : [],
  };
  window.__tavrineProbe = probe;

  const mark = (name) => {
    if (!(name in probe.marks)) probe.marks[name] = now();
  };

  // Frames, and the rendering work after each frame's callbacks (a message posted from the callback is
  // handled once the frame's style, layout and paint are done).
  const afterFrame = new MessageChannel();
  let frameAt = 0;
  let reported = false;
  afterFrame.port1.onmessage = () => {
    probe.after.push([frameAt, now() - frameAt]);
    const complete = probe.marks.dashboardComplete;
    if (reported || complete === undefined || frameAt < complete) return;
    reported = true;
    console.log("tavrine-probe " + JSON.stringify(probe));
  };
  const onFrame = () => {
    frameAt = now();
    probe.frames.push(frameAt);
    afterFrame.port2.postMessage(0);
    requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);

  if (probe.supported.includes("longtask")) {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) probe.longTasks.push([e.startTime, e.duration]);
    }).observe({ type: "longtask", buffered: true });
  }

  // Runs before the bridge's script, which takes the channel's postMessage when it is injected.
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavrine;
  if (channel) {
    const post = channel.postMessage.bind(channel);
    channel.postMessage = (message) => {
      const call = Array.isArray(message);
      const args = call && typeof message[2] === "string" && message[2].length <= 512 ? message[2] : null;
      const entry = [now(), null, call ? String(message[1]) : "?", 0, args];
      probe.calls.push(entry);
      return post(message).then((reply) => {
        entry[1] = now();
        entry[3] = typeof reply === "string" ? reply.length : 0;
        return reply;
      });
    };
  }

  let tick = now();
  const onTimer = () => {
    const t = now();
    if (t - tick > 50) probe.tasks.push([tick, t - tick]);
    tick = t;
    setTimeout(onTimer, 4);
  };
  setTimeout(onTimer, 4);

  const getById = Document.prototype.getElementById;
  Document.prototype.getElementById = function (id) {
    if (id === "root") mark("mainModuleRan");
    return getById.call(this, id);
  };

  const parse = JSON.parse;
  JSON.parse = function (text, reviver) {
    if (typeof text !== "string" || text.length < 65536) return parse(text, reviver);
    const start = now();
    try {
      return parse(text, reviver);
    } finally {
      probe.parses.push([start, now() - start, text.length]);
    }
  };

  const fetchOriginal = window.fetch;
  window.fetch = function (input, init) {
    const start = now();
    const url = String(typeof input === "string" ? input : input.url);
    const entry = [start, null, url.slice(url.lastIndexOf("/__") >= 0 ? url.lastIndexOf("/__") : 0)];
    probe.fetches.push(entry);
    const done = () => (entry[1] = now());
    return fetchOriginal.call(this, input, init).then((response) => {
      const text = response.text.bind(response);
      response.text = () => text().then((body) => (done(), body));
      return response;
    }, (error) => (done(), Promise.reject(error)));
  };

  const seen = () => {
    const root = getById.call(document, "root");
    if (!root) return;
    if (root.firstChild) mark("firstCommit");
    if (document.querySelector("main")) mark("layout");
    // Read only while it can still be the first to show: the whole page's text is no small read.
    if (!("splash" in probe.marks) && !("dashboard" in probe.marks) && root.textContent.includes("Starting Tavrine"))
      mark("splash");
    const dashboard = document.querySelector('[data-testid="dashboard-page"]');
    if (dashboard) mark("dashboard");
    if (dashboard) mark(`dashboard.${dashboard.childElementCount}`); // its parts, as they are drawn
    if (dashboard && !dashboard.matches('[aria-busy="true"]') && !dashboard.querySelector('[aria-busy="true"]')) {
      mark("dashboardComplete");
      if (probe.modules === null) {
        probe.modules = [...document.querySelectorAll('script[src], link[rel="modulepreload"]')]
          .map((element) => (element.src || element.href).slice((element.src || element.href).lastIndexOf("/") + 1));
      }
    }
    if (document.querySelector('[data-testid="recent-transactions"] li, [data-testid="recent-transactions-empty"]'))
      mark("recentRows");
  };
  new MutationObserver(seen).observe(document, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["aria-busy"],
  });
})();
