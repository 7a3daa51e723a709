#!/usr/bin/env node
// Draws the application mark and writes it as PNG files (RGBA):
//   node tools/draw-logo.mjs <outDir>   -> <outDir>/logo-128.png and <outDir>/logo.png (512 x 512)
// The mark: a dark navy rounded square, a green-to-teal ring, a rising zig-zag arrow with its head at
// the upper right, above small bars. Shapes are described in a unit square (y grows downwards) and
// rendered with 4 x 4 supersampling, so both sizes come from the same drawing.
import { deflateSync } from "node:zlib";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const NAVY = [11, 21, 48];
const GREEN = [34, 197, 94];
const TEAL = [20, 184, 166];
const WHITE = [240, 253, 250];

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (t) => Math.min(1, Math.max(0, t));

function segmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

function insideRoundedSquare(x, y, margin, radius) {
  const qx = Math.max(Math.abs(x - 0.5) - (0.5 - margin - radius), 0);
  const qy = Math.max(Math.abs(y - 0.5) - (0.5 - margin - radius), 0);
  return Math.hypot(qx, qy) <= radius;
}

function insideTriangle(x, y, [a, b, c]) {
  const side = (p, q) => (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
  const s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
  return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// Gradient along the diagonal from lower left (green) to upper right (teal).
const gradient = (x, y) => mix(GREEN, TEAL, clamp01((x + (1 - y)) / 2 * 1.4 - 0.2));

const ARROW = [[0.28, 0.60], [0.42, 0.46], [0.51, 0.54], [0.66, 0.38]];
const HEAD_TIP = [0.72, 0.32];
const HEAD = [HEAD_TIP, [0.60, 0.35], [0.69, 0.44]];
const BARS = [
  { x: 0.34, top: 0.66 },
  { x: 0.44, top: 0.62 },
  { x: 0.54, top: 0.58 },
  { x: 0.64, top: 0.54 },
];
const BAR_HALF_WIDTH = 0.028;
const BAR_BOTTOM = 0.74;

// Colour of one sample point, or null where the mark is transparent.
function sample(x, y) {
  if (!insideRoundedSquare(x, y, 0.02, 0.16)) return null;
  let colour = NAVY;
  const r = Math.hypot(x - 0.5, y - 0.5);
  if (Math.abs(r - 0.36) <= 0.035) colour = gradient(x, y);
  for (const bar of BARS) {
    if (Math.abs(x - bar.x) <= BAR_HALF_WIDTH && y >= bar.top && y <= BAR_BOTTOM) {
      colour = mix(NAVY, TEAL, 0.55);
    }
  }
  let onArrow = insideTriangle(x, y, HEAD);
  for (let i = 0; !onArrow && i + 1 < ARROW.length; i++) {
    const [a, b] = [ARROW[i], ARROW[i + 1]];
    onArrow = segmentDistance(x, y, a[0], a[1], b[0], b[1]) <= 0.026;
  }
  if (onArrow) colour = mix(WHITE, GREEN, clamp01(1 - (x - 0.28) / 0.44) * 0.6);
  return colour;
}

function render(size) {
  const pixels = Buffer.alloc(size * size * 4);
  const n = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, covered = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const c = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          if (!c) continue;
          r += c[0]; g += c[1]; b += c[2]; covered++;
        }
      }
      const o = (py * size + px) * 4;
      if (covered) {
        pixels[o] = Math.round(r / covered);
        pixels[o + 1] = Math.round(g / covered);
        pixels[o + 2] = Math.round(b / covered);
        pixels[o + 3] = Math.round((covered / (n * n)) * 255);
      }
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function encodePng(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // colour type RGBA
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0; // filter: none
    rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const outDir = process.argv[2];
if (!outDir) {
  console.error("usage: node tools/draw-logo.mjs <outDir>");
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
for (const [name, size] of [["logo-128.png", 128], ["logo.png", 512]]) {
  writeFileSync(join(outDir, name), encodePng(size, render(size)));
}
