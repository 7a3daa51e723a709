// Added after page-probe.js by reports-what-if.mjs: where a chart's long task goes. Records, in
// performance.now() time, into `window.__reportsProfile`:
//   reads    every call that makes the page lay itself out before it answers (boxes, sizes, text and path
//            lengths, the library's measuring of a text in its hidden span): [what, start, ms];
//   commits  every React commit (through the developer-tools hook React calls when one is present);
//   actions  every action dispatched to a chart's store (the chart library's store calls the developer-tools
//            compose function of its store library when one is present): [type, time].
(() => {
  const now = () => performance.now();
  const profile = { reads: [], commits: [], actions: [] };
  window.__reportsProfile = profile;
  const wrap = (proto, name, label) => {
    const desc = Object.getOwnPropertyDescriptor(proto, name);
    if (!desc) return;
    const timed = (f) =>
      function (...args) {
        const start = now();
        try {
          return f.apply(this, args);
        } finally {
          const what = label === "gBCR" && this.id === "recharts_measurement_span" ? "textMeasure" : label;
          profile.reads.push([what, start, now() - start]);
        }
      };
    if (typeof desc.value === "function") Object.defineProperty(proto, name, { ...desc, value: timed(desc.value) });
    else if (desc.get) Object.defineProperty(proto, name, { ...desc, get: timed(desc.get) });
  };
  wrap(Element.prototype, "getBoundingClientRect", "gBCR");
  wrap(Element.prototype, "getClientRects", "gCR");
  wrap(Element.prototype, "clientWidth", "clientW");
  wrap(Element.prototype, "clientHeight", "clientH");
  wrap(HTMLElement.prototype, "offsetWidth", "offW");
  wrap(HTMLElement.prototype, "offsetHeight", "offH");
  wrap(SVGGeometryElement.prototype, "getTotalLength", "totalLen");
  wrap(SVGGraphicsElement.prototype, "getBBox", "bbox");
  wrap(SVGTextContentElement.prototype, "getComputedTextLength", "textLen");
  window.__REDUX_DEVTOOLS_EXTENSION_COMPOSE__ = function (...args) {
    const compose = (...fns) => fns.reduce((f, g) => (...x) => f(g(...x)));
    const tap = (createStore) => (...storeArgs) => {
      const store = createStore(...storeArgs);
      const dispatch = store.dispatch;
      store.dispatch = (action) => {
        profile.actions.push([String(action && action.type), now()]);
        return dispatch(action);
      };
      return store;
    };
    if (args.length === 0 || (args.length === 1 && typeof args[0] === "object")) return (...enhancers) => compose(tap, ...enhancers);
    return compose(tap, ...args);
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    isDisabled: false,
    inject: () => 1,
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberUnmount() {},
    onCommitFiberRoot() {
      profile.commits.push(now());
    },
    onPostCommitFiberRoot() {},
    setStrictMode() {},
  };
})();
