// Finds what a user cannot read or reach: amounts and dates that are cut, clipped, broken over two lines
// or covered by something else, and controls outside the window or under something else. Each check runs
// inside the page in one script, so the layout cannot change between measuring and judging.
//
// An amount is recognised by what the one amount formatter writes ("₹12,34,56,789.00", "-$5,462.43",
// "CA$10.00", "INR 1000.00", with a leading "≈ " or "⇄ " where the pages put one), a date by the date formats the program offers ("2026-05-12", "12/05/2026")
// and the month names captions use ("May 12", "12 May 2026", "May 2026"). Every text node is searched, so
// no element needs marking; what is judged is the exact piece of text that matched. Text drawn inside a
// chart (SVG) and tooltips that follow the pointer are left out.

import { SLOW, eventually } from "./pages.mjs";

// Runs in the page. task "figures": the amounts and dates inside `css`; task "controls": every element
// matched by `css`. Scrollable containers are scrolled to bring each one into sight first (what a user
// reaches by scrolling counts as reachable) unless `stayPut`; boxes that clip without scrolling are left
// as they are. Everything scrolled is scrolled back at the end.
function probeLayout(task, css, stayPut) {
  const CURRENCY = String.raw`(?:[₹€£¥]|(?:[A-Z]{1,3})?\$|CN¥|\b(?:INR|USD|EUR|GBP|CAD|AUD|JPY|CHF|CNY|SGD|NZD|AED|BRL|ZAR)[ \u00a0]?)`;
  // With what may lead it: "≈ " (a converted amount), "⇄ " (a transfer), a sign.
  const AMOUNT = new RegExp(String.raw`(?:[≈⇄][ \u00a0]?)?[-+−]?${CURRENCY}[ \u00a0]?\d[\d,]*(?:\.\d+)?(?:[ \u00a0]?(?:K|L|Cr|M|B)\b)?`, "g");
  const MONTH = String.raw`(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]*\.?`;
  const DATE = new RegExp(
    String.raw`\b\d{4}-\d{2}-\d{2}\b|\b\d{2}/\d{2}/\d{4}\b|\b${MONTH} \d{1,2}(?:, \d{4})?\b|\b\d{1,2} ${MONTH}(?: \d{4})?\b|\b${MONTH} \d{4}\b`,
    "g",
  );
  const figuresIn = (text) => {
    const found = [];
    for (const pattern of [AMOUNT, DATE]) {
      pattern.lastIndex = 0;
      for (let m = pattern.exec(text); m; m = pattern.exec(text)) found.push({ start: m.index, end: m.index + m[0].length, text: m[0].trim() });
    }
    return found;
  };

  const style = (el) => getComputedStyle(el);
  const clips = (value) => value !== "visible";
  const scrolls = (value) => value === "auto" || value === "scroll";
  const round = (n) => Math.round(n);

  // An element for a message: its tag, the start of its text and its nearest test id.
  const describe = (el) => {
    if (!el) return "nothing";
    const named = el.closest("[data-testid]");
    const id = named ? `[data-testid=${named.getAttribute("data-testid")}]` : "";
    const text = (el.innerText ?? el.textContent ?? "").trim().replace(/\s+/g, " ").slice(0, 40);
    return `<${el.tagName.toLowerCase()}>${text ? ` "${text}"` : ""}${id && named !== el ? ` in ${id}` : id}`;
  };

  const hidden = (el) => {
    if (el.closest("svg, script, style, noscript, template, .sr-only, [aria-hidden=true], .recharts-tooltip-wrapper")) return true;
    if (el.getClientRects().length === 0) return true;
    for (let a = el; a; a = a.parentElement) {
      const s = style(a);
      if (s.visibility === "hidden" || s.display === "none" || Number(s.opacity) === 0) return true;
    }
    return false;
  };

  // Scrolls every user-scrollable container around `el` so that `rect()` is in the middle of it.
  const scrolled = new Map();
  const bringIntoReach = (el, rect) => {
    if (stayPut) return;
    for (let a = el.parentElement; a; a = a.parentElement) {
      const s = style(a);
      const x = scrolls(s.overflowX) && a.scrollWidth > a.clientWidth;
      const y = scrolls(s.overflowY) && a.scrollHeight > a.clientHeight;
      if (!x && !y) continue;
      if (!scrolled.has(a)) scrolled.set(a, [a.scrollLeft, a.scrollTop]);
      const box = a.getBoundingClientRect();
      const r = rect();
      if (y) a.scrollTop += r.top + r.height / 2 - (box.top + a.clientTop + a.clientHeight / 2);
      if (x) a.scrollLeft += r.left + r.width / 2 - (box.left + a.clientLeft + a.clientWidth / 2);
    }
  };

  // The boxes that clip `el`'s content: itself when it clips, then the ancestors on its containing-block
  // chain (an absolutely placed box escapes a clipping ancestor that is not positioned).
  const clippingBoxes = (el) => {
    const boxes = [];
    const add = (a, s) => {
      if (!clips(s.overflowX) && !clips(s.overflowY)) return;
      const r = a.getBoundingClientRect();
      const left = r.left + a.clientLeft;
      const top = r.top + a.clientTop;
      boxes.push({ el: a, x: clips(s.overflowX), y: clips(s.overflowY), left, top, right: left + a.clientWidth, bottom: top + a.clientHeight });
    };
    const own = style(el);
    add(el, own);
    let mode = own.position;
    for (let a = el.parentElement; a; a = a.parentElement) {
      const s = style(a);
      const contains =
        s.transform !== "none" || s.filter !== "none" || s.perspective !== "none" || /paint|layout|strict|content/.test(s.contain);
      if (mode === "fixed" && !contains) continue;
      if (mode === "absolute" && s.position === "static" && !contains) continue;
      add(a, s);
      mode = s.position;
    }
    return boxes;
  };

  // Why `box` (its vertical extent narrowed to `band`) is not wholly in sight, or null.
  const outOfSight = (el, box, band) => {
    for (const clip of clippingBoxes(el)) {
      const outX = clip.x && (box.left < clip.left - 1 || box.right > clip.right + 1);
      const outY = clip.y && (band.top < clip.top - 1 || band.bottom > clip.bottom + 1);
      if (outX || outY) {
        const by = clip.el === el ? "its own box" : describe(clip.el);
        return `is clipped by ${by} at its ${outX ? "side" : "top or bottom"}`;
      }
    }
    if (box.left < -1 || box.right > innerWidth + 1 || band.top < -1 || band.bottom > innerHeight + 1) {
      return `reaches outside the ${innerWidth} × ${innerHeight} window (${round(box.left)}–${round(box.right)} × ${round(band.top)}–${round(band.bottom)})`;
    }
    return null;
  };

  // What covers `el` at one of `points`, or null when it is on top at each of them.
  const coveredAt = (el, points) => {
    for (const [x, y] of points) {
      const hit = document.elementFromPoint(x, y);
      if (hit && (hit === el || el.contains(hit))) continue;
      if (hit && hit.contains(el) && style(el).pointerEvents === "none") continue;
      const where = `at (${round(x)}, ${round(y)})`;
      if (hit && hit.contains(el)) return `is not on top ${where}: its container ${describe(hit)} is (its text spills out, or a scroll bar lies over it)`;
      return `is covered ${where} by ${describe(hit)}`;
    }
    return null;
  };

  const faults = [];
  let checked = 0;

  if (task === "contrast") {
    // Every piece of text against what is drawn behind it: its own background and those of the boxes
    // around it, laid over one another (translucent ones blended), down to the first opaque one. Text of
    // a disabled control is left out, as are texts over a picture or gradient, which no colour tells.
    const probeCanvas = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    probeCanvas.canvas.width = probeCanvas.canvas.height = 1;
    const rgba = (css) => {
      // The engine turns any colour syntax (oklch, color-mix) into pixels: paint it and read it back.
      probeCanvas.clearRect(0, 0, 1, 1);
      probeCanvas.fillStyle = "#000";
      probeCanvas.fillStyle = css;
      probeCanvas.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = probeCanvas.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a)];
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => {
        const c = v / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const hex = (rgb) => `#${rgb.map((v) => Math.round(v).toString(16).padStart(2, "0")).join("")}`;
    const backgroundOf = (el) => {
      const layers = [];
      let fade = 1;
      for (let a = el; a; a = a.parentElement) {
        const s = style(a);
        fade *= Number(s.opacity);
        if (s.backgroundImage !== "none") return null;
        const colour = rgba(s.backgroundColor);
        if (colour[3] > 0) layers.push(colour);
        if (colour[3] >= 1) break;
      }
      // Nothing opaque behind: the window's own background.
      let base = layers.length && layers[layers.length - 1][3] >= 1 ? layers.pop().slice(0, 3) : rgba(style(document.documentElement).backgroundColor).slice(0, 3);
      for (const layer of layers.reverse()) base = over(layer, base);
      return { base, fade };
    };
    const scope = document.querySelector(css);
    if (!scope) return { faults: [{ text: "", why: `nothing matches ${css}` }], checked };
    const seen = new Set();
    for (const el of [scope, ...scope.querySelectorAll("*")]) {
      const isField = el.matches("input:not([type=checkbox]):not([type=radio]):not([type=range]):not([type=color]), select, textarea");
      const own = isField ? el.value ?? "" : [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.data).join("");
      const text = own.trim().replace(/\s+/g, " ");
      if (!text || hidden(el) || el.closest("option, [disabled], [aria-disabled=true]")) continue;
      const behind = backgroundOf(el);
      if (!behind) continue;
      const s = style(el);
      const colour = rgba(s.color);
      // A faded box (opacity) blends its text into what lies behind it.
      const ink = over([colour[0], colour[1], colour[2], colour[3] * behind.fade], behind.base);
      const [light, dark] = [luminance(ink), luminance(behind.base)].sort((x, y) => y - x);
      const ratio = (light + 0.05) / (dark + 0.05);
      checked += 1;
      const key = `${text}|${hex(ink)}|${hex(behind.base)}`;
      if (ratio < 4.5 - 0.005 && !seen.has(key)) {
        seen.add(key);
        faults.push({ text: text.slice(0, 60), why: `has a contrast of ${ratio.toFixed(2)}:1 (${hex(ink)} on ${hex(behind.base)}), below 4.5:1`, where: describe(el) });
      }
    }
    return { faults, checked };
  }

  if (task === "controls") {
    const controls = [...document.querySelectorAll(css)];
    if (controls.length === 0) return { faults: [{ text: "", why: `nothing matches ${css}` }], checked };
    for (const el of controls) {
      checked += 1;
      const text = (el.innerText || el.getAttribute("aria-label") || el.title || "").trim().replace(/\s+/g, " ");
      bringIntoReach(el, () => el.getBoundingClientRect());
      const r = el.getBoundingClientRect();
      const why = outOfSight(el, r, r);
      // The middle, the ends of its content (its padding may lie under a scroll bar's reach) and near its
      // top and bottom edges (the corners may be rounded off).
      const s = style(el);
      const [midX, midY] = [r.left + r.width / 2, r.top + r.height / 2];
      const [contentLeft, contentRight] = [r.left + el.clientLeft + parseFloat(s.paddingLeft) + 2, r.right - parseFloat(s.paddingRight) - 2];
      const points = [[midX, midY], [contentLeft, midY], [contentRight, midY], [midX, r.top + 3], [midX, r.bottom - 3]];
      const problem = why ?? coveredAt(el, points);
      if (problem) faults.push({ text, why: problem });
    }
  } else {
    const scope = document.querySelector(css);
    if (!scope) return { faults: [{ text: "", why: `nothing matches ${css}` }], checked };

    // Nothing may stick out of the page's own width: a box wider than its room pushes into the margin.
    // The outermost box that sticks out is named (one not inside a box of its own that clips).
    if (scope.scrollWidth > scope.clientWidth + 1) {
      const limit = scope.getBoundingClientRect().left + scope.clientLeft + scope.clientWidth + 1;
      const insideClip = (el) => {
        for (let a = el.parentElement; a && a !== scope; a = a.parentElement) if (clips(style(a).overflowX)) return true;
        return false;
      };
      const outer = [...scope.querySelectorAll("*")].find((el) => el.getBoundingClientRect().right > limit && !hidden(el) && !insideClip(el));
      faults.push({ text: "", why: `sticks out ${scope.scrollWidth - scope.clientWidth}px beyond the page's width`, where: describe(outer ?? scope) });
    }

    // The figures in the page's text. Text written as several pieces side by side ("+", "INR", " ",
    // "154.50") is one run of text nodes, searched as one text.
    const pieces = [];
    for (const el of [scope, ...scope.querySelectorAll("*")]) {
      if (el.closest("option, select, textarea")) continue;
      let run = [];
      const search = () => {
        if (run.length === 0) return;
        const text = run.map((node) => node.data).join("");
        const at = (offset) => {
          for (const node of run) {
            if (offset <= node.data.length) return [node, offset];
            offset -= node.data.length;
          }
          return [run[run.length - 1], run[run.length - 1].data.length];
        };
        for (const figure of figuresIn(text)) pieces.push({ el, nodes: run, from: at(figure.start), to: at(figure.end), text: figure.text });
        run = [];
      };
      for (const child of el.childNodes) {
        if (child.nodeType === Node.TEXT_NODE) run.push(child);
        else search();
      }
      search();
    }

    const boxesSeen = new Set();
    for (const { el, nodes, from, to, text } of pieces) {
      if (!nodes.every((node) => node.isConnected) || hidden(el)) continue;
      checked += 1;
      const fault = (why) => faults.push({ text, why, where: describe(el), el });
      const range = document.createRange();
      range.setStart(...from);
      range.setEnd(...to);
      const rects = () => [...range.getClientRects()].filter((r) => r.width > 0.5 && r.height > 0.5);
      const union = () => {
        const all = rects();
        const left = Math.min(...all.map((r) => r.left));
        const right = Math.max(...all.map((r) => r.right));
        const top = Math.min(...all.map((r) => r.top));
        const bottom = Math.max(...all.map((r) => r.bottom));
        return { left, right, top, bottom, width: right - left, height: bottom - top };
      };
      if (rects().length === 0) continue;
      bringIntoReach(el, union);

      if (new Set(rects().map((r) => round(r.top))).size > 1) {
        fault("is broken over two lines");
        continue;
      }
      // The element's own box: content wider than the box is cut off, or spills over what lies beside it.
      const own = style(el);
      if (!boxesSeen.has(el) && !own.display.startsWith("inline") && own.display !== "contents") {
        boxesSeen.add(el);
        if (el.clientWidth > 0 && el.scrollWidth > el.clientWidth + 1) {
          fault(`is cut: its box is ${el.clientWidth}px wide, its text needs ${el.scrollWidth}px`);
          continue;
        }
      }
      // Vertically only the digits' band counts: a line box may be taller than the box around it
      // without any glyph being cut.
      const box = union();
      const em = parseFloat(own.fontSize) || 16;
      const middle = box.top + box.height / 2;
      const why = outOfSight(el, box, { top: middle - 0.35 * em, bottom: middle + 0.35 * em });
      if (why) {
        fault(why);
        continue;
      }
      const points = rects().flatMap((r) => [r.left + 1.5, r.left + r.width / 2, r.right - 1.5].map((x) => [x, r.top + r.height / 2]));
      const covered = coveredAt(el, points);
      if (covered) fault(covered);
    }

    // A name cut with "…" must carry its full text as its tooltip (on itself or around it).
    const faulted = new Set(faults.map((f) => f.el));
    for (const el of scope.querySelectorAll("*")) {
      if (faulted.has(el) || el.closest("svg")) continue;
      const s = style(el);
      if (s.textOverflow !== "ellipsis" || !clips(s.overflowX) || el.scrollWidth <= el.clientWidth + 1 || hidden(el)) continue;
      // A leading bullet or quotes around the text are decoration, not part of the name.
      const text = (el.textContent ?? "").replace(/\s+/g, " ").replace(/^[\s•"“]+|[\s"”]+$/g, "");
      const tip = (el.closest("[title]")?.getAttribute("title") ?? "").replace(/\s+/g, " ");
      if (text && !tip.includes(text)) faults.push({ text, why: "is cut with … and has no tooltip with its full text", where: describe(el) });
    }

    // Form controls showing a figure: a typed amount (grouped or not, with or without a currency) or
    // date, the chosen entry of a picker.
    const canvas = document.createElement("canvas").getContext("2d");
    const TYPED_NUMBER = /^[-+]?(?:\d[\d,]*)?(?:\.\d+)?$/;
    for (const control of scope.querySelectorAll("input, select")) {
      if (hidden(control)) continue;
      const isSelect = control.tagName === "SELECT";
      const shown = (isSelect ? (control.selectedOptions[0]?.text ?? "") : control.value).trim();
      const typedNumber = !isSelect && /\d/.test(shown) && TYPED_NUMBER.test(shown);
      if (!(control.type === "date" && shown !== "") && !typedNumber && figuresIn(shown).length === 0) continue;
      checked += 1;
      const fault = (why) => faults.push({ text: shown, why, where: describe(control) });
      bringIntoReach(control, () => control.getBoundingClientRect());
      const s = style(control);
      let needed = control.scrollWidth;
      let room = control.clientWidth;
      canvas.font = s.font;
      const textWidth = Math.ceil(canvas.measureText(shown).width);
      if (isSelect) {
        needed = textWidth;
        // A native picker draws its arrow inside the padding box.
        room = control.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - (s.appearance === "none" ? 0 : 20);
      } else if (control.type !== "date") {
        // A field's text scrolls inside it rather than widening it, and a number field's step arrows
        // are drawn over its content box: the typed text must fit beside them.
        const arrows = control.type === "number" && s.appearance !== "textfield" && s.appearance !== "none" ? 16 : 0;
        needed = textWidth;
        room = control.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - arrows;
      }
      if (needed > room + 1) {
        fault(`is cut: the field has room for ${round(room)}px, its text needs ${needed}px`);
        continue;
      }
      const r = control.getBoundingClientRect();
      const problem = outOfSight(control, r, r) ?? coveredAt(control, [[r.left + r.width / 2, r.top + r.height / 2]]);
      if (problem) fault(problem);
    }
  }

  for (const [a, [left, top]] of scrolled) {
    a.scrollLeft = left;
    a.scrollTop = top;
  }
  return { faults: faults.map(({ el, ...fault }) => fault), checked };
}

// The pointer is moved out of the way first, so that no hover tooltip or highlight stands over the page.
async function probe(app, task, css, stayPut) {
  await app.driver.session("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", x: 0, y: 0, origin: "viewport" }] }],
  });
  return app.execute(`return (${probeLayout})(arguments[0], arguments[1], arguments[2]);`, task, css, stayPut);
}

// { faults: [{ text, why, where }], checked }: the amounts and dates inside `scopeCss`.
export function figureFaults(app, scopeCss) {
  return probe(app, "figures", scopeCss, false);
}

// { faults, checked }: every text inside `scopeCss` (a field's value included) whose colour is below a
// contrast of 4.5:1 against what is drawn behind it.
export function contrastFaults(app, scopeCss) {
  return probe(app, "contrast", scopeCss, false);
}

// { faults, checked }: every control matched by `css`; with `stayPut` it must be in sight as it is,
// without scrolling anything.
export function controlFaults(app, css, { stayPut = false } = {}) {
  return probe(app, "controls", css, stayPut);
}

// The window at the given size: set through the driver, then read back from the page.
export async function resizeWindow(app, { width, height }) {
  await app.driver.setWindowRect({ x: 0, y: 0, width, height });
  return eventually(`the window at ${width} × ${height}`, async () => {
    const [w, h] = await app.execute("return [innerWidth, innerHeight];");
    return w === width && h === height;
  }, SLOW).catch(async (error) => {
    const [w, h] = await app.execute("return [innerWidth, innerHeight];");
    throw new Error(`${error.message}: the page is ${w} × ${h}`);
  });
}
