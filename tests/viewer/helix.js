// A long run in the shape of pole's file, made in seconds: the helix of a
// charge in a uniform magnetic field, N positions and the last one again
// (pole's repeat of the end), one a line, X then Y and Z right-aligned in
// fields of 20 characters, each with five decimals. pole itself takes
// minutes for 10^7 steps, as it opens the file for every line.
//   node helix.js N FILE [TURNS]
"use strict";
const fs = require("fs");

const CHUNK = 1 << 16;     // lines a write

// v with five decimals into b at o, right-aligned in width characters
// (0 for none); the next offset.
function put(b, o, v, width) {
  let m = Math.round(Math.abs(v) * 1e5);
  const neg = v < 0 && m > 0;
  const digits = [];
  for (let i = 0; i < 6 || m > 0; i++) { digits.push(48 + (m % 10)); m = Math.floor(m / 10); }
  const len = digits.length + 1 + (neg ? 1 : 0);
  for (let i = len; i < width; i++) b[o++] = 32;
  if (neg) b[o++] = 45;
  for (let i = digits.length - 1; i >= 0; i--) {
    b[o++] = digits[i];
    if (i === 5) b[o++] = 46;
  }
  return o;
}

function main() {
  const n = Number(process.argv[2]), file = process.argv[3], turns = Number(process.argv[4] || 5);
  const fd = fs.openSync(file, "w");
  const b = Buffer.alloc(CHUNK * 64);
  let o = 0, from = 0;
  for (let k = 0; k <= n; k++) {
    // The last line repeats the one before.
    const j = Math.min(k, n - 1) + 1, a = 2 * Math.PI * turns * j / n;
    from = o;
    o = put(b, o, 5.7 * Math.sin(a), 0);
    o = put(b, o, 5.7 - 5.7 * Math.cos(a), 20);
    o = put(b, o, 5.35 * j / n, 20);
    b[o++] = 10;
    if (o > b.length - 128) { fs.writeSync(fd, b, 0, o); o = 0; }
  }
  fs.writeSync(fd, b, 0, o);
  fs.closeSync(fd);
}

main();
