/* The trajectory file of pole, read and measured: the one reader that the
 * command-line tools (through node) and the page (in the browser, or in its
 * worker) share, and the pure numbers the page draws with.
 *
 * The file: one position a line, three numbers X Y Z separated by blanks
 * (spaces or tabs, any number, also before and after). A number is written
 *   [+-]digits[.digits][e[+-]digits]   or   [+-].digits[e[+-]digits]
 * (so 1, -0.5, 1., .5, +007, 1e-300, 2.5E+300, 4.9e-324 are numbers), or is
 * one of inf, nan with an optional sign. pole writes its last position twice;
 * a last line equal, field by field, to the one before is that repeat and is
 * not a position of its own. What an editor adds is accepted: a UTF-8
 * byte-order mark before the first line, CRLF line ends, blank lines after
 * the last position. Anything else is not a trajectory:
 *   read(bytesOf("1 2 3\n4 5 6\n4 5 6\n"))  -> { ok: true, n: 2, repeat: 1, ... }
 *   read(bytesOf("1 2 3\n4 5\n"))           -> { ok: false, line: 2, why: "expected three numbers" }
 *   read(bytesOf("1,5 2 3\n"))              -> { ok: false, line: 1, why: "not a number: 1,5" }
 * A number that overflows the double (1e400) is a position that is not
 * finite, like inf; one that underflows (1e-400) is zero, as strtod has it.
 *
 * Works as a CommonJS module (node) and as a browser global, PoleTrajectory.
 */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleTrajectory = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  var SPACE = 32, TAB = 9, LF = 10, CR = 13;

  // The bytes of a file as a string of one character a byte, so that an
  // offset in one is the offset in the other. Every single-byte decoder
  // keeps offsets so; the browser's fast one (windows-1252) differs from
  // Latin-1 only for bytes 0x80 to 0x9F, which no number holds: a message
  // that quotes a field takes its bytes from the file itself (quoteBytes).
  var decoder = null;
  try { decoder = new TextDecoder("windows-1252"); } catch (e) { decoder = null; }
  function binaryString(bytes) {
    var parts = [], CHUNK = 8192;
    for (var i = 0; i < bytes.length; i += CHUNK)
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, Math.min(i + CHUNK, bytes.length))));
    return parts.join("");
  }
  function byteString(bytes) {
    return decoder ? decoder.decode(bytes) : binaryString(bytes);
  }

  // A field as a message may show it: backslash and every byte outside
  // printable ASCII written as \xHH (\t for a tab), so that no terminal
  // escape of a file reaches a terminal; cut after 40 characters, with "..."
  // to say so.
  var QUOTE_MAX = 40;
  function quoteField(s) {
    var out = "";
    for (var i = 0; i < s.length; i++) {
      var c = s.charCodeAt(i), e;
      if (c === 92) e = "\\\\";
      else if (c === TAB) e = "\\t";
      else if (c < 32 || c > 126) e = "\\x" + (c < 16 ? "0" : "") + c.toString(16);
      else e = s.charAt(i);
      if (out.length + e.length > QUOTE_MAX) return out + "...";
      out += e;
    }
    return out;
  }

  // Is s[a, b) a number as the file's format has it (see the top)? Its
  // value, or undefined for anything else. Most numbers are read here
  // exactly: up to 15 significant digits and a power of ten up to 10^22
  // are exact doubles, and one multiplication or division of the two is
  // correctly rounded (Clinger's fast path); any other goes to Number,
  // which rounds correctly too.
  var POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
               1e17, 1e18, 1e19, 1e20, 1e21, 1e22];
  function fieldValue(s, a, b) {
    var i = a, c = s.charCodeAt(i), neg = false;
    if (c === 43 || c === 45) { neg = c === 45; i++; }
    var unsigned = i;
    if (b - i === 3) {
      var w = s.substr(i, 3);
      if (w === "inf") return neg ? -Infinity : Infinity;
      if (w === "nan") return NaN;
    }
    var m = 0, sig = 0, digits = 0, scale = 0;
    while (i < b && (c = s.charCodeAt(i)) >= 48 && c <= 57) {
      i++; digits++;
      if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; }
    }
    var frac = 0;
    if (i < b && s.charCodeAt(i) === 46) {
      i++;
      while (i < b && (c = s.charCodeAt(i)) >= 48 && c <= 57) {
        i++; frac++;
        if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; }
        scale--;
      }
      // "1." is a number, "." and ".e5" are not.
      if (digits === 0 && frac === 0) return undefined;
    } else if (digits === 0) {
      return undefined;
    }
    if (i < b && ((c = s.charCodeAt(i)) === 101 || c === 69)) {
      i++;
      var eneg = false;
      if (i < b && ((c = s.charCodeAt(i)) === 43 || c === 45)) { eneg = c === 45; i++; }
      var e = 0, ed = 0;
      while (i < b && (c = s.charCodeAt(i)) >= 48 && c <= 57) { i++; ed++; if (e < 1e6) e = e * 10 + (c - 48); }
      if (ed === 0) return undefined;
      scale += eneg ? -e : e;
    }
    if (i !== b) return undefined;
    var v;
    if (m === 0) v = 0;
    else if (sig <= 15 && scale >= -22 && scale <= 22) v = scale < 0 ? m / POW10[-scale] : m * POW10[scale];
    else v = Number(s.slice(unsigned, b));     // Number("007") = 7, Number("1.") = 1
    return neg ? -v : v;
  }

  // Reads a whole file (a Uint8Array of its bytes, or a string of one
  // character a byte). On success:
  //   { ok: true, n, repeat, lines, xyz, finite, kept, firstBad }
  // n positions (the repeat not counted); lines, the lines that hold
  // positions (n + repeat); xyz, a Float64Array of 3n coordinates, as the
  // file has them (inf and nan too); finite[k] = 1 when position k (line
  // k + 1) has three finite coordinates; kept, how many do; firstBad, the
  // first position that does not (-1 when none). On failure:
  //   { ok: false, line, why }   why: "expected three numbers", "not a number: FIELD"
  function read(input) {
    var bytes = typeof input === "string" ? null : input;
    var s = bytes ? byteString(bytes) : input;
    var len = s.length, pos = 0;
    if (len >= 3 && s.charCodeAt(0) === 0xEF && s.charCodeAt(1) === 0xBB && s.charCodeAt(2) === 0xBF) pos = 3;
    // Blank lines after the last position: the text ends at the last byte
    // that is not a blank, CR or LF.
    var end = len;
    for (;;) {
      var c = end > pos ? s.charCodeAt(end - 1) : -1;
      if (c === SPACE || c === TAB || c === LF || c === CR) end--; else break;
    }
    // A file that holds no position at all fails on its first line.
    if (end <= pos) return { ok: false, line: 1, why: "expected three numbers" };
    // A line end within the trimmed text starts one more line.
    var count = 1;
    for (var q = s.indexOf("\n", pos); q !== -1 && q < end; q = s.indexOf("\n", q + 1)) count++;
    var xyz = new Float64Array(3 * count), finite = new Uint8Array(count);
    // The fields of the last line and of the one before, for the repeat.
    var starts = [0, 0, 0], ends = [0, 0, 0], prevStarts = [0, 0, 0], prevEnds = [0, 0, 0];
    var line = 0;
    while (pos < end) {
      var nl = s.indexOf("\n", pos);
      if (nl === -1 || nl > end) nl = end;
      var stop = nl;
      // One CR before the line end is the CRLF's; a trimmed last line has
      // lost its CR already.
      if (stop > pos && s.charCodeAt(stop - 1) === CR && nl < end) stop--;
      // Fields: runs of bytes other than blanks.
      var f = 0, i = pos;
      while (i < stop) {
        while (i < stop && ((c = s.charCodeAt(i)) === SPACE || c === TAB)) i++;
        if (i >= stop) break;
        var a = i;
        while (i < stop && (c = s.charCodeAt(i)) !== SPACE && c !== TAB) i++;
        if (f < 3) { starts[f] = a; ends[f] = i; }
        f++;
      }
      if (f !== 3) return { ok: false, line: line + 1, why: "expected three numbers" };
      var fin = 1;
      for (f = 0; f < 3; f++) {
        var v = fieldValue(s, starts[f], ends[f]);
        if (v === undefined) {
          var field = bytes ? binaryString(bytes.subarray(starts[f], ends[f])) : s.slice(starts[f], ends[f]);
          return { ok: false, line: line + 1, why: "not a number: " + quoteField(field) };
        }
        xyz[3 * line + f] = v;
        if (v - v !== 0) fin = 0;          // inf or nan
      }
      finite[line] = fin;
      var swap = prevStarts; prevStarts = starts; starts = swap;
      swap = prevEnds; prevEnds = ends; ends = swap;
      line++;
      pos = nl + 1;
    }
    // After the loop the last line's fields are in prev*, and the ones
    // of the line before in starts, ends.
    var repeat = 0;
    if (line >= 2) {
      repeat = 1;
      for (f = 0; f < 3; f++)
        if (s.slice(prevStarts[f], prevEnds[f]) !== s.slice(starts[f], ends[f])) repeat = 0;
    }
    var n = line - repeat, kept = 0, firstBad = -1;
    for (var k = 0; k < n; k++) {
      if (finite[k]) kept++;
      else if (firstBad < 0) firstBad = k;
    }
    return { ok: true, n: n, repeat: repeat, lines: line, xyz: n === line ? xyz : xyz.subarray(0, 3 * n),
             finite: n === line ? finite : finite.subarray(0, n), kept: kept, firstBad: firstBad };
  }

  // Does the run stop being finite for good? The first position of the
  // finite tail's end: when every position from some k on is not finite
  // (a run that blew up), k; otherwise -1.
  function blowUp(t) {
    if (!t.n || t.finite[t.n - 1]) return -1;
    var k = t.n;
    while (k > 0 && !t.finite[k - 1]) k--;
    return k;
  }

  // The range of each axis over the finite positions:
  //   { lo: [x, y, z], hi: [x, y, z] }, or null when none is finite.
  function extents(xyz, finite, n) {
    var lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity], any = false;
    for (var k = 0; k < n; k++) {
      if (!finite[k]) continue;
      any = true;
      for (var a = 0; a < 3; a++) {
        var v = xyz[3 * k + a];
        if (v < lo[a]) lo[a] = v;
        if (v > hi[a]) hi[a] = v;
      }
    }
    return any ? { lo: lo, hi: hi } : null;
  }

  // The middle of [lo, hi] without overflow (lo + hi overflows for values
  // near the largest double) and without losing subnormals (halving them
  // first would).
  function middle(lo, hi) {
    return Math.abs(lo) < 1e300 && Math.abs(hi) < 1e300 ? (lo + hi) / 2 : lo / 2 + hi / 2;
  }

  // Half of hi - lo, which itself may overflow; exact where hi - lo is.
  function halfWidth(lo, hi) {
    return Math.abs(lo) < 1e300 && Math.abs(hi) < 1e300 ? (hi - lo) / 2 : hi / 2 - lo / 2;
  }

  // 1, 2 or 5 times a power of ten, nearest above x in the sense of the
  // usual axis steps: niceStep(0.13) = 0.1, niceStep(0.3) = 0.2,
  // niceStep(4e-300) = 5e-300. For x from the least subnormal to the
  // largest double; below 1e-321, where a double holds one or two digits,
  // x itself.
  function niceStep(x) {
    // A few of the least subnormals apart: any step is as good.
    if (x < 1e-321) return Math.max(x, Number.MIN_VALUE);
    // 10^e read from its decimal spelling: correctly rounded, also where
    // Math.pow is not exact (subnormals, the top of the range).
    var e = Math.floor(Math.log10(x)), f = x / Number("1e" + e);
    if (f >= 10) { e++; f /= 10; }        // log10 rounded the wrong way
    if (f < 1) { e--; f *= 10; }
    var m = f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10;
    if (m === 10) { m = 1; e++; }
    var r = Number(m + "e" + e);
    // Beyond the largest double: the largest nice step below it.
    return isFinite(r) ? r : 1e308;
  }

  // The axes of a box drawn around the finite positions:
  //   { tick, box: [[l, h] x3] in ticks, lo, hi, mid, half, scale }
  // One tick step for all axes (about six ticks over the largest extent, or
  // for a single point a fifth of its distance from the origin, or 1); each
  // axis runs over whole ticks, at least one either side of a flat axis.
  // mid is the middle of the box and half its largest half-width, both in
  // the file's units: (v - mid[a]) / half maps the box into [-1, 1], which
  // is what the graphics card gets, in single precision, whatever the range.
  function axes(ext) {
    var span = 0, big = 0;
    for (var a = 0; a < 3; a++) {
      var w = halfWidth(ext.lo[a], ext.hi[a]);
      if (w > span) span = w;
      big = Math.max(big, Math.abs(ext.lo[a]), Math.abs(ext.hi[a]));
    }
    // span is half the largest extent; six ticks over the whole of it.
    var tick = span > 0 ? niceStep(span / 3) : big > 0 ? niceStep(big / 5) : 1;
    var box = [], lo = [], hi = [], mid = [], half = 0;
    for (a = 0; a < 3; a++) {
      var l = Math.floor(ext.lo[a] / tick), h = Math.ceil(ext.hi[a] / tick);
      // A value a hair above a tick (rounding of lo / tick) does not open
      // a tick of its own.
      if (l + 1 <= h && ext.lo[a] >= tickValue(tick, l + 1)) l++;
      if (h - 1 >= l && ext.hi[a] <= tickValue(tick, h - 1)) h--;
      if (h <= l) { l -= 1; h += 1; }
      box.push([l, h]);
      // t * tick is rounded: the box's edges never cut into the data.
      lo.push(Math.min(tickValue(tick, l), ext.lo[a]));
      hi.push(Math.max(tickValue(tick, h), ext.hi[a]));
      mid.push(middle(lo[a], hi[a]));
      half = Math.max(half, halfWidth(lo[a], hi[a]));
    }
    return { tick: tick, box: box, lo: lo, hi: hi, mid: mid, half: half };
  }

  // t ticks as a value; at the top of the double range a box edge beyond
  // the largest double is taken as the largest double.
  function tickValue(tick, t) {
    var v = t * tick;
    if (v === Infinity) return Number.MAX_VALUE;
    if (v === -Infinity) return -Number.MAX_VALUE;
    return v;
  }

  // A coordinate in the box's frame: the box maps into [-1, 1].
  function normalise(ax, a, v) {
    var d = Math.abs(v) < 1e300 && Math.abs(ax.mid[a]) < 1e300 ? v - ax.mid[a] : (v / 2 - ax.mid[a] / 2) * 2;
    return d / ax.half;
  }

  // A tick's label: the digits the tick step needs, in fixed notation, or
  // for very large or small numbers in exponential notation without
  // trailing zeros ("1.5e-300", "2e300").
  //   tickLabel(0.1, 3) = "0.3", tickLabel(1e-300, 15) = "1.5e-299", tickLabel(2, -4) = "-8"
  function tickLabel(tick, t) {
    var v = tickValue(tick, t);
    if (v === 0) return "0";
    var te = Math.floor(Math.log10(tick) + 1e-9);
    if (Math.abs(v) < 1e9 && tick >= 1e-4) return v.toFixed(Math.max(0, -te));
    var ve = Math.floor(Math.log10(Math.abs(v)) + 1e-9);
    var s = v.toExponential(Math.min(Math.max(ve - te, 0), 20));
    return s.replace(/\.?0+e/, "e").replace("e+", "e");
  }

  // A value for a readout: its shortest spelling when that has six
  // significant digits or fewer, else six; no trailing zeros.
  //   short(1000) = "1000", short(1 / 3) = "0.333333", short(1.5e-320) = "1.5e-320"
  function short(v) {
    if (!isFinite(v)) return String(v);
    var six = v.toPrecision(6);
    var s = Number(six) === v ? String(v) : six;
    if (s.indexOf("e") >= 0) return s.replace(/\.?0+e/, "e").replace("e+", "e");
    return s.indexOf(".") >= 0 ? s.replace(/\.?0+$/, "") : s;
  }

  // |Δr| of each step: the distance from position k to position k + 1, for
  // k from 0 to n - 2 (the speed times the step); NaN where either end is
  // not finite, Infinity where the distance exceeds the double range.
  function stepLengths(xyz, finite, n) {
    var d = new Float64Array(Math.max(0, n - 1));
    for (var k = 0; k + 1 < n; k++) {
      if (!finite[k] || !finite[k + 1]) { d[k] = NaN; continue; }
      var dx = xyz[3 * k + 3] - xyz[3 * k], dy = xyz[3 * k + 4] - xyz[3 * k + 1], dz = xyz[3 * k + 5] - xyz[3 * k + 2];
      if (isFinite(dx) && isFinite(dy) && isFinite(dz)) d[k] = Math.hypot(dx, dy, dz);
      else {
        // The difference of two values near the largest double: halved.
        dx = xyz[3 * k + 3] / 2 - xyz[3 * k] / 2; dy = xyz[3 * k + 4] / 2 - xyz[3 * k + 1] / 2;
        dz = xyz[3 * k + 5] / 2 - xyz[3 * k + 2] / 2;
        d[k] = 2 * Math.hypot(dx, dy, dz);
      }
    }
    return d;
  }

  // The distance between position k of run p and the position of run q at
  // the same fraction of its run: runs of one time with different steps
  // (a step halved gives twice the positions) are compared at the same
  // time, runs of one step count position by position. NaN when either
  // position is not finite.
  //   p of 3 positions, q of 5: k = 1 of p against position 2 of q
  function partnerOf(p, q, k) {
    return p.n > 1 ? Math.round(k * (q.n - 1) / (p.n - 1)) : 0;
  }
  function distanceAt(p, q, k) {
    var j = partnerOf(p, q, k);
    if (k >= p.n || j >= q.n || !p.finite[k] || !q.finite[j]) return NaN;
    var dx = p.xyz[3 * k] - q.xyz[3 * j], dy = p.xyz[3 * k + 1] - q.xyz[3 * j + 1], dz = p.xyz[3 * k + 2] - q.xyz[3 * j + 2];
    return Math.hypot(dx, dy, dz);
  }

  // The URL fragment: "#view=xz&at=0.5&lang=ru" chooses the view (3d, xy,
  // xz, yz), the marker's place as a fraction of the run (0 to 1) and the
  // language (en, ru). Anything else, or a malformed part (a bad escape, an
  // unknown view, a fraction outside [0, 1] or not a number), is ignored.
  //   parseFragment("#view=XZ&at=0.25") = { view: "xz", at: 0.25 }
  //   parseFragment("#at=50%") = {}
  function parseFragment(hash) {
    var out = {};
    String(hash || "").replace(/^#/, "").split("&").forEach(function (kv) {
      var eq = kv.indexOf("=");
      if (eq <= 0) return;
      var key, value;
      try {
        key = decodeURIComponent(kv.slice(0, eq));
        value = decodeURIComponent(kv.slice(eq + 1).replace(/\+/g, " "));
      } catch (e) {
        return;
      }
      value = value.trim().toLowerCase();
      if (key === "view" && /^(3d|xy|xz|yz)$/.test(value)) out.view = value;
      else if (key === "at" && /^(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/.test(value)) {
        var f = Number(value);
        if (f >= 0 && f <= 1) out.at = f;
      } else if (key === "lang" && /^(en|ru)$/.test(value)) out.lang = value;
    });
    return out;
  }

  // The colours along the run, from the first step to the last: blue,
  // violet, pink, orange, yellow; colourAt(t) for t in [0, 1] gives
  // [r, g, b] in [0, 1]. The colour bar is drawn from the same stops.
  var STOPS = [[0.18, 0.50, 1.00], [0.61, 0.35, 0.96], [0.94, 0.31, 0.60], [1.00, 0.60, 0.20], [1.00, 0.88, 0.30]];
  function colourAt(t, out, o) {
    out = out || [0, 0, 0]; o = o || 0;
    var x = Math.min(Math.max(t, 0), 1) * (STOPS.length - 1), j = Math.min(Math.floor(x), STOPS.length - 2), u = x - j;
    for (var c = 0; c < 3; c++) out[o + c] = STOPS[j][c] + (STOPS[j + 1][c] - STOPS[j][c]) * u;
    return out;
  }
  function cssColour(rgb) {
    return "#" + rgb.map(function (c) { return ("0" + Math.round(c * 255).toString(16)).slice(-2); }).join("");
  }

  // The one-line summary the tools print and the page shows:
  //   "2141 positions, one per step (3 not finite, left out)"
  function summary(t) {
    var s = t.n + (t.n === 1 ? " position" : " positions");
    if (t.repeat) s += ", one per step";
    if (t.kept !== t.n) s += " (" + (t.n - t.kept) + " not finite, left out)";
    return s;
  }

  return {
    read: read, binaryString: binaryString, quoteField: quoteField, blowUp: blowUp,
    extents: extents, middle: middle, niceStep: niceStep, axes: axes, tickValue: tickValue,
    normalise: normalise, tickLabel: tickLabel, short: short, stepLengths: stepLengths,
    distanceAt: distanceAt, partnerOf: partnerOf, parseFragment: parseFragment, STOPS: STOPS, colourAt: colourAt,
    cssColour: cssColour, summary: summary
  };
});
