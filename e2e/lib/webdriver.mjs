// A small W3C WebDriver client over plain HTTP, enough to drive the program through WebKitWebDriver.
import http from "node:http";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(status, error, message) {
    super(`${error}: ${message}`);
    this.status = status;
    this.error = error;
  }
}

// One request on a connection of its own. A kept-alive connection that the driver closes while idle
// makes the next request fail at random ("fetch failed"), so connections are never reused.
// `timeoutMs` (optional) gives up on a driver that does not answer.
function send(method, url, body, timeoutMs) {
  return new Promise((resolve, reject) => {
    const headers = { connection: "close" };
    if (body !== undefined) {
      headers["content-type"] = "application/json; charset=utf-8";
      headers["content-length"] = Buffer.byteLength(body);
    }
    const req = http.request(url, { method, headers, agent: false }, (res) => {
      const chunks = [];
      res.on("data", (chunk) => chunks.push(chunk));
      res.on("end", () => {
        const status = res.statusCode ?? 0;
        resolve({ ok: status >= 200 && status < 300, status, text: Buffer.concat(chunks).toString("utf8") });
      });
      res.on("error", reject);
    });
    req.on("error", reject);
    if (timeoutMs) {
      req.setTimeout(timeoutMs, () => req.destroy(new Error(`no answer from WebKitWebDriver within ${timeoutMs} ms`)));
    }
    if (body !== undefined) req.write(body);
    req.end();
  });
}

export class WebDriver {
  constructor(baseUrl) {
    this.baseUrl = baseUrl;
    this.sessionId = null;
  }

  // `timeoutMs`: for requests that must not wait on a program that may hang (ending a session).
  async request(method, path, body, timeoutMs) {
    const response = await send(
      method,
      this.baseUrl + path,
      body === undefined ? undefined : JSON.stringify(body),
      timeoutMs,
    );
    const text = response.text;
    let payload;
    try {
      payload = JSON.parse(text);
    } catch {
      throw new WebDriverError(response.status, "invalid response", text.slice(0, 300));
    }
    const value = payload?.value;
    // Failures come with an error status; a script's own result may well hold an "error" key.
    if (!response.ok) {
      throw new WebDriverError(response.status, value?.error ?? "unknown error", value?.message ?? text.slice(0, 300));
    }
    return value;
  }

  async ready() {
    const value = await this.request("GET", "/status");
    return value?.ready === true;
  }

  async newSession(capabilities) {
    const value = await this.request("POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    this.sessionId = value.sessionId;
    return value;
  }

  session(method, path, body, timeoutMs) {
    if (!this.sessionId) throw new Error("no WebDriver session");
    return this.request(method, `/session/${this.sessionId}${path}`, body, timeoutMs);
  }

  async deleteSession(timeoutMs) {
    if (!this.sessionId) return;
    try {
      await this.session("DELETE", "", undefined, timeoutMs);
    } finally {
      this.sessionId = null;
    }
  }

  title() { return this.session("GET", "/title"); }
  url() { return this.session("GET", "/url"); }
  windowRect() { return this.session("GET", "/window/rect"); }
  setWindowRect(rect) { return this.session("POST", "/window/rect", rect); }
  closeWindow(timeoutMs) { return this.session("DELETE", "/window", undefined, timeoutMs); }
  setTimeouts(timeouts) { return this.session("POST", "/timeouts", timeouts); }

  execute(script, args = []) { return this.session("POST", "/execute/sync", { script, args }); }
  executeAsync(script, args = []) { return this.session("POST", "/execute/async", { script, args }); }

  async findElement(css) {
    const value = await this.session("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT_KEY];
  }
  async findElements(css) {
    const value = await this.session("POST", "/elements", { using: "css selector", value: css });
    return value.map((element) => element[ELEMENT_KEY]);
  }
  click(elementId) { return this.session("POST", `/element/${elementId}/click`, {}); }
  clear(elementId) { return this.session("POST", `/element/${elementId}/clear`, {}); }
  sendKeys(elementId, text) { return this.session("POST", `/element/${elementId}/value`, { text }); }
  elementText(elementId) { return this.session("GET", `/element/${elementId}/text`); }
  elementProperty(elementId, name) { return this.session("GET", `/element/${elementId}/property/${name}`); }

  // A PNG of the window's page.
  async screenshot(timeoutMs) {
    return Buffer.from(await this.session("GET", "/screenshot", undefined, timeoutMs), "base64");
  }
}

// The JSON form of an element reference, for passing elements to scripts.
export const elementRef = (id) => ({ [ELEMENT_KEY]: id });
