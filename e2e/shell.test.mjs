// The window, the page's policy, the bridge's limits and the permitted framework operations. None needs
// a start of its own: they share one program, the window's first (it looks at the window as it opened).
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { sharedApp } from "./lib/app.mjs";

const appTest = sharedApp();

const TITLE = "Tavrine \u2014 Personal Finance & Investments";

appTest("the window opens centred at 1280 x 840 and cannot be made smaller than 960 x 640", {}, async (app) => {
  assert.equal(await app.driver.title(), TITLE);
  assert.equal(await app.invoke("window:title"), TITLE);
  assert.equal(await app.driver.url(), "tavrine://app/index.html");

  const screen = await app.execute("return [screen.width, screen.height];");
  const rect = await app.driver.windowRect();
  assert.deepEqual(
    { width: rect.width, height: rect.height, x: rect.x, y: rect.y },
    { width: 1280, height: 840, x: (screen[0] - 1280) / 2, y: (screen[1] - 840) / 2 },
  );
  assert.deepEqual(await app.invoke("window:inner_size"), { width: 1280, height: 840 });

  const small = await app.driver.setWindowRect({ width: 700, height: 500 });
  assert.deepEqual([small.width, small.height], [960, 640]);
  const large = await app.driver.setWindowRect({ width: 1500, height: 1000 });
  assert.deepEqual([large.width, large.height], [1500, 1000]);
  assert.equal(await app.invoke("window:is_resizable"), true);
});

appTest("the policy blocks inline scripts but allows inline styles and data images", {}, async (app) => {
  const result = await app.executeAsync(`
    const done = arguments[0];
    const violations = [];
    let imageWidth = null;
    // Answers once the image has loaded (or failed) and the blocked script has been reported, in
    // whichever order the two arrive.
    const answerWhenSettled = () => {
      if (imageWidth === null || !violations.some((d) => d.startsWith("script-src"))) return;
      done({ ran: window.__tavrineInlineRan, violations, colour: getComputedStyle(styled).color, imageWidth });
    };
    document.addEventListener("securitypolicyviolation", (e) => {
      violations.push(e.violatedDirective);
      answerWhenSettled();
    });
    window.__tavrineInlineRan = false;
    const script = document.createElement("script");
    script.textContent = "window.__tavrineInlineRan = true;";
    document.head.appendChild(script);
    const styled = document.createElement("div");
    styled.setAttribute("style", "color: rgb(1, 2, 3)");
    document.body.appendChild(styled);
    const image = new Image();
    image.onload = () => finish(image.naturalWidth);
    image.onerror = () => finish(0);
    image.src = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
    function finish(width) {
      imageWidth = width;
      answerWhenSettled();
    }`);
  assert.equal(result.ran, false);
  assert.ok(result.violations.some((d) => d.startsWith("script-src")), JSON.stringify(result.violations));
  assert.equal(result.colour, "rgb(1, 2, 3)");
  assert.equal(result.imageWidth, 1);

  // The policy goes out as a header of the entry page, with a digest for each embedded script.
  const policy = await app.executeAsync(`
    const done = arguments[0];
    fetch("/index.html").then((r) => done(r.headers.get("content-security-policy")), (e) => done(String(e)));`);
  assert.match(policy, /^default-src 'self' [^;]*; script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*')+; style-src/);
  assert.match(policy, /; frame-ancestors 'none'$/);
});

appTest("framework operations outside the permitted list are refused", {}, async (app) => {
  const refused = [
    ["window:set_title", { title: "x" }, "Framework operation window:set_title is not permitted"],
    ["window:set_size", { width: 10, height: 10 }, "Framework operation window:set_size is not permitted"],
    [
      "notification:notify",
      { title: "x", body: "y" },
      "Framework operation notification:notify is not permitted: desktop notifications are sent by the application itself, not by the page",
    ],
    [
      "notification:request_permission",
      {},
      "Framework operation notification:request_permission is not permitted: desktop notifications are sent by the application itself, not by the page",
    ],
    [
      "opener:open_url",
      { url: "file:///etc/passwd" },
      "Opening file:///etc/passwd is not permitted: the opener accepts only URLs matching mailto:*, tel:*, http://*, https://*",
    ],
  ];
  for (const [name, args, text] of refused) {
    assert.deepEqual(await app.invokeOutcome(name, args), { ok: false, error: text }, name);
  }
  // A name is taken whole: one that holds a NUL or a lone surrogate names no command at all.
  const cutNames = await app.executeAsync(`
    const done = arguments[0];
    const names = ["get_accounts\\u0000zzz", "get_accounts" + String.fromCharCode(0xd800) + "zzz"];
    Promise.all(names.map((name) => window.__TAVRINE_IPC__.invoke(name, {}).then(() => "ran", (e) => e))).then(done);`);
  assert.deepEqual(cutNames, ["Command get_accounts\u0000zzz not found", "Command get_accounts\ufffdzzz not found"]);
  assert.equal(await app.invoke("window:title"), TITLE);
  assert.ok(["light", "dark"].includes(await app.invoke("window:theme")));
  assert.equal(await app.driver.title(), TITLE);
});

const recordingOpener = (root) => `printf '%s\\n' "$@" >> '${join(root, "opened.log")}'`;

appTest("the opener hands permitted URLs to the desktop, and links never leave the page", {}, async (app) => {
  app.addFake("xdg-open", recordingOpener(app.root));
  const opened = () => {
    const file = join(app.root, "opened.log");
    return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
  };

  assert.equal(await app.invoke("opener:open_url", { url: "https://example.org/a b;$(x)" }), null);
  assert.equal(await app.invoke("opener:open_url", { url: "mailto:someone@example.org" }), null);
  await waitUntil(() => opened().length === 2);
  assert.deepEqual(opened(), ["https://example.org/a b;$(x)", "mailto:someone@example.org"]);

  // A followed link goes to the desktop's browser; the page stays where it is.
  await app.execute(`
    const link = document.createElement("a");
    link.id = "e2e-link";
    link.href = "https://example.org/releases";
    link.textContent = "releases";
    // Above every overlay of the page (the quick-setup wizard shows on a fresh start).
    link.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647; padding: 8px; background: white;";
    document.body.append(link);`);
  await app.click("#e2e-link");
  await waitUntil(() => opened().length === 3);
  assert.equal(opened()[2], "https://example.org/releases");

  // A script cannot take the view elsewhere either.
  await app.execute("window.location.href = 'https://example.org/elsewhere';");
  await new Promise((done) => setTimeout(done, 300));
  assert.equal(await app.driver.url(), "tavrine://app/index.html");
  assert.equal(opened().length, 3);
});

appTest("calls that do not come from the page's own bridge are refused", {}, async (app) => {
  const result = await app.executeAsync(`
    const done = arguments[0];
    const channel = window.webkit.messageHandlers.tavrine;
    const frame = document.createElement("iframe");
    frame.src = "/logo-128.png";
    frame.onload = async () => {
      const inFrame = frame.contentWindow;
      const forged = await channel.postMessage(["not-the-secret", "get_startup_status", "{}"]);
      const fromFrame = await inFrame.webkit.messageHandlers.tavrine.postMessage(["", "get_startup_status", "{}"]);
      done({ bridgeInFrame: typeof inFrame.__TAVRINE_IPC__, forged, fromFrame });
    };
    document.body.appendChild(frame);`);
  const refusal = { ok: false, error: "Calls are accepted only from the application's own page" };
  assert.equal(result.bridgeInFrame, "undefined");
  // Answers travel as JSON text, which the page's own bridge parses.
  assert.deepEqual(JSON.parse(result.forged), refusal);
  assert.deepEqual(JSON.parse(result.fromFrame), refusal);
});

async function waitUntil(predicate, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  while (!predicate()) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((done) => setTimeout(done, 50));
  }
}
