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
 * The same file may come in pieces, split anywhere (a file read in slices,
 * a program's output as it is written): a Reader takes them one by one and
 * gives, at its end, what read() gives for the whole.
 *   const r = new Reader();
 *   r.push(bytesOf("1 2 3\n4 5")); r.push(bytesOf(" 6\n4 5 6\n"));
 *   r.end()                                 -> { ok: true, n: 2, repeat: 1, ... }
 *
 * Works as a CommonJS module (node) and as a browser global, PoleTrajectory.
 */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleTrajectory = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  const SPACE = 32, TAB = 9, LF = 10, CR = 13;

  // The bytes of a file as a string of one character a byte.
  function binaryString(bytes) {
    const parts = [], CHUNK = 8192;
    for (let i = 0; i < bytes.length; i += CHUNK)
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, Math.min(i + CHUNK, bytes.length))));
    return parts.join("");
  }
  // A string of one character a byte as its bytes: ASCII (what a
  // trajectory holds) by the platform's encoder, anything else one
  // character at a time.
  const encoder = typeof TextEncoder !== "undefined" ? new TextEncoder() : null;
  function bytesOf(s) {
    if (encoder && !/[^\x00-\x7f]/.test(s)) return encoder.encode(s);
    const b = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i) & 0xff;
    return b;
  }

  // A field as a message may show it: backslash and every byte outside
  // printable ASCII written as \xHH (\t for a tab), so that no terminal
  // escape of a file reaches a terminal; cut after 40 characters, with "..."
  // to say so.
  const QUOTE_MAX = 40;
  function quoteField(s) {
    let out = "";
    for (let i = 0; i < s.length; i++) {
      const c = s.charCodeAt(i);
      let e;
      if (c === 92) e = "\\\\";
      else if (c === TAB) e = "\\t";
      else if (c < 32 || c > 126) e = "\\x" + (c < 16 ? "0" : "") + c.toString(16);
      else e = s.charAt(i);
      if (out.length + e.length > QUOTE_MAX) return out + "...";
      out += e;
    }
    return out;
  }

  // Is b[a, z) a number as the file's format has it (see the top)? Its
  // value, or undefined for anything else. Most numbers are read here
  // exactly: up to 15 significant digits and a power of ten up to 10^22
  // are exact doubles, and one multiplication or division of the two is
  // correctly rounded (Clinger's fast path); any other goes to Number,
  // which rounds correctly too.
  const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
               1e17, 1e18, 1e19, 1e20, 1e21, 1e22];
  function fieldValue(b, a, z) {
    let i = a, c = b[i], neg = false;
    if (c === 43 || c === 45) { neg = c === 45; i++; }
    const unsigned = i;
    if (z - i === 3) {
      if (b[i] === 105 && b[i + 1] === 110 && b[i + 2] === 102) return neg ? -Infinity : Infinity;   // inf
      if (b[i] === 110 && b[i + 1] === 97 && b[i + 2] === 110) return NaN;                            // nan
    }
    let m = 0, sig = 0, digits = 0, scale = 0;
    while (i < z && (c = b[i]) >= 48 && c <= 57) {
      i++; digits++;
      if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; }
    }
    let frac = 0;
    if (i < z && b[i] === 46) {
      i++;
      while (i < z && (c = b[i]) >= 48 && c <= 57) {
        i++; frac++;
        if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; }
        scale--;
      }
      // "1." is a number, "." and ".e5" are not.
      if (digits === 0 && frac === 0) return undefined;
    } else if (digits === 0) {
      return undefined;
    }
    if (i < z && ((c = b[i]) === 101 || c === 69)) {
      i++;
      let eneg = false;
      if (i < z && ((c = b[i]) === 43 || c === 45)) { eneg = c === 45; i++; }
      let e = 0, ed = 0;
      while (i < z && (c = b[i]) >= 48 && c <= 57) { i++; ed++; if (e < 1e6) e = e * 10 + (c - 48); }
      if (ed === 0) return undefined;
      scale += eneg ? -e : e;
    }
    if (i !== z) return undefined;
    let v;
    if (m === 0) v = 0;
    else if (sig <= 15 && scale >= -22 && scale <= 22) v = scale < 0 ? m / POW10[-scale] : m * POW10[scale];
    else v = Number(String.fromCharCode.apply(null, b.subarray(unsigned, z)));   // Number("007") = 7, Number("1.") = 1
    return neg ? -v : v;
  }

  // The reader of a file that comes in pieces.
  //   new Reader({ capacity: positions expected, limit: positions at most,
  //                store: false, sink: function (k, x, y, z, finite) {} })
  //   push(piece)   a Uint8Array of the file's bytes, or a string of one
  //                 character a byte (the caller may reuse its buffer
  //                 afterwards); returns false once the file is known not
  //                 to be a trajectory (the rest need not be pushed)
  //   end()         the result, as read() gives it
  //   n(), xyz, finite   the positions read so far (n() of them; the
  //                 arrays may be longer), for a view of a file still growing
  //   bytes         the bytes pushed so far
  // Beyond limit positions the result is { ok: false, line, why: "too many
  // positions", limit }, so that a caller with a bound on its memory can say
  // so before it runs out. With store: false no position is kept (a file
  // of any length is read in constant memory, for its counts and extents),
  // and sink, when given, is handed each position as it is read (pole's
  // repeat of the end too: it is known only at the end).
  //
  // Lines are taken whole: the bytes after the last line end wait for the
  // next piece. Blank lines are judged when the next line comes: before a
  // position they are an error at the first of them, at the end they are
  // the editor's. A line loses the CR of its CRLF; the last line of the
  // file every blank and CR at its end: a line that is wrong only by such
  // bytes is an error only once a position follows it.
  function Reader(options) {
    options = options || {};
    this.keep = options.store !== false;
    this.sink = options.sink || null;
    this.capacity = this.keep ? Math.max(16, Math.ceil(options.capacity || 1024)) : 0;
    this.limit = options.limit || Infinity;
    this.over = 0;           // the line of the first position beyond the limit
    this.xyz = new Float64Array(3 * this.capacity);
    this.finite = new Uint8Array(this.capacity);
    // The last two positions (x, y, z, finite), the first and the last
    // finite one and the index of the last: what the end needs, kept or not
    // (the repeat, equal to the one before, changes none of them).
    this.before = [0, 0, 0, 0]; this.latest = [0, 0, 0, 0];
    this.start = null; this.endAt = [0, 0, 0]; this.lastFinite = -1;
    this.lines = 0;          // lines that hold positions
    this.lineNo = 0;         // lines seen
    this.blankAt = 0;        // the first of the blank lines since the last position, or 0
    this.deferred = null;    // a line wrong only by the blanks at its end
    this.kept = 0;
    this.firstBad = -1;
    this.lo = [Infinity, Infinity, Infinity];
    this.hi = [-Infinity, -Infinity, -Infinity];
    this.bytes = 0;
    this.carry = [];         // the pieces of a line not yet ended
    this.carried = 0;
    this.failure = null;
    this.byValue = false;    // positions pushed as numbers (pushPositions)
    // The fields of the last line and of the one before, for the repeat:
    // the bytes they are in and [start, end) of each of the three.
    this.cur = { b: null, f: new Int32Array(6) };
    this.prev = { b: null, f: new Int32Array(6) };
    this.fields = new Int32Array(6);
  }
  Reader.prototype.n = function () { return this.lines; };

  Reader.prototype.fail = function (line, why) {
    this.failure = { ok: false, line: line, why: why };
    this.carry = [];
    return false;
  };

  Reader.prototype.grow = function () {
    const cap = this.capacity * 2;
    const xyz = new Float64Array(3 * cap), finite = new Uint8Array(cap);
    xyz.set(this.xyz); finite.set(this.finite);
    this.xyz = xyz; this.finite = finite; this.capacity = cap;
  };

  Reader.prototype.store = function (x, y, z) {
    // One line more than the limit may be pole's repeat of the end; a
    // second is a position too many.
    if (this.lines === this.limit) this.over = this.lineNo;
    if (this.lines > this.limit) {
      this.failure = { ok: false, line: this.over, why: "too many positions", limit: this.limit };
      return false;
    }
    const k = this.lines++;
    // x - x is 0 for a finite x, NaN for inf and nan.
    const fin = x - x === 0 && y - y === 0 && z - z === 0 ? 1 : 0;
    if (this.keep) {
      if (k >= this.capacity) this.grow();
      const o = 3 * k, xyz = this.xyz;
      xyz[o] = x; xyz[o + 1] = y; xyz[o + 2] = z;
      this.finite[k] = fin;
    }
    if (this.sink) this.sink(k, x, y, z, fin);
    const v = this.before; this.before = this.latest; this.latest = v;
    v[0] = x; v[1] = y; v[2] = z; v[3] = fin;
    if (fin) {
      if (!this.kept) this.start = [x, y, z];
      const e = this.endAt; e[0] = x; e[1] = y; e[2] = z;
      this.lastFinite = k;
      this.kept++;
      const lo = this.lo, hi = this.hi;
      if (x < lo[0]) lo[0] = x;
      if (x > hi[0]) hi[0] = x;
      if (y < lo[1]) lo[1] = y;
      if (y > hi[1]) hi[1] = y;
      if (z < lo[2]) lo[2] = z;
      if (z > hi[2]) hi[2] = z;
    } else if (this.firstBad < 0) {
      this.firstBad = k;
    }
    return true;
  };

  // The fields of b[a, z): their number, the first three in this.fields.
  Reader.prototype.split = function (b, a, z) {
    let f = 0, i = a, c, fields = this.fields;
    while (i < z) {
      while (i < z && ((c = b[i]) === SPACE || c === TAB)) i++;
      if (i >= z) break;
      const s = i;
      while (i < z && (c = b[i]) !== SPACE && c !== TAB) i++;
      if (f < 3) { fields[2 * f] = s; fields[2 * f + 1] = i; }
      f++;
    }
    return f;
  };

  // One line, b[a, z) without its LF.
  Reader.prototype.line = function (b, a, z) {
    let lineNo = ++this.lineNo, c, i;
    if (lineNo === 1 && z - a >= 3 && b[a] === 0xEF && b[a + 1] === 0xBB && b[a + 2] === 0xBF) a += 3;
    let full = z;
    while (full > a && ((c = b[full - 1]) === SPACE || c === TAB || c === CR)) full--;
    if (full === a) {                      // a blank line
      if (!this.blankAt) this.blankAt = lineNo;
      return true;
    }
    if (this.deferred) return this.fail(this.deferred.line, this.deferred.why);
    if (this.blankAt) return this.fail(this.blankAt, "expected three numbers");
    if (b[z - 1] === CR) z--;
    const why = this.position(b, a, z);
    if (why === true) return this.store(this.vx, this.vy, this.vz);
    // Wrong only by the blanks and CRs at its end: the file's last line
    // loses them, so this is an error only once a position follows.
    if (z !== full && this.position(b, a, full) === true) {
      this.deferred = { line: lineNo, why: why };
      return this.store(this.vx, this.vy, this.vz);
    }
    return this.fail(lineNo, why);
  };

  function notANumber(b, a, z) { return "not a number: " + quoteField(binaryString(b.subarray(a, z))); }

  // The usual line, read in one pass: three numbers that the fast path of
  // fieldValue takes, between blanks. Their values into vx, vy, vz and
  // their places into fields; false for anything else, which position()
  // then reads field by field (and says what is wrong).
  Reader.prototype.quick = function (b, a, z) {
    let i = a, c, f = this.fields;
    for (let k = 0; k < 3; k++) {
      while (i < z && ((c = b[i]) === SPACE || c === TAB)) i++;
      if (i >= z) return false;
      let s = i, neg = false, m = 0, sig = 0, digits = 0, scale = 0;
      c = b[i];
      if (c === 45 || c === 43) { neg = c === 45; c = b[++i]; }
      while (c >= 48 && c <= 57) { if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; } digits++; c = b[++i]; }
      if (c === 46) {
        c = b[++i];
        while (c >= 48 && c <= 57) { if (m > 0 || c > 48) { m = m * 10 + (c - 48); sig++; } digits++; scale--; c = b[++i]; }
      }
      if (digits === 0) return false;
      if (c === 101 || c === 69) {
        c = b[++i];
        let eneg = false, e = 0, ed = 0;
        if (c === 45 || c === 43) { eneg = c === 45; c = b[++i]; }
        while (c >= 48 && c <= 57 && ed < 4) { e = e * 10 + (c - 48); ed++; c = b[++i]; }
        if (ed === 0) return false;
        scale += eneg ? -e : e;
      }
      if (i < z && c !== SPACE && c !== TAB) return false;
      if (i > z || sig > 15 || scale < -22 || scale > 22) return false;
      let v = m === 0 ? 0 : scale < 0 ? m / POW10[-scale] : m * POW10[scale];
      if (neg) v = -v;
      if (k === 0) this.vx = v; else if (k === 1) this.vy = v; else this.vz = v;
      f[2 * k] = s; f[2 * k + 1] = i;
    }
    while (i < z && ((c = b[i]) === SPACE || c === TAB)) i++;
    return i === z;
  };

  // The three numbers of b[a, z) into vx, vy, vz and its fields into cur:
  // true, or why it is not a position.
  Reader.prototype.position = function (b, a, z) {
    if (this.quick(b, a, z)) {
      const swap0 = this.prev; this.prev = this.cur; this.cur = swap0;
      this.cur.b = b; this.cur.f.set(this.fields);
      return true;
    }
    if (this.split(b, a, z) !== 3) return "expected three numbers";
    const f = this.fields;
    if ((this.vx = fieldValue(b, f[0], f[1])) === undefined) return notANumber(b, f[0], f[1]);
    if ((this.vy = fieldValue(b, f[2], f[3])) === undefined) return notANumber(b, f[2], f[3]);
    if ((this.vz = fieldValue(b, f[4], f[5])) === undefined) return notANumber(b, f[4], f[5]);
    const swap = this.prev; this.prev = this.cur; this.cur = swap;
    this.cur.b = b; this.cur.f.set(f);
    return true;
  };

  Reader.prototype.push = function (piece) {
    if (this.failure) return false;
    if (this.byValue) throw new Error("Reader: text pushed after positions");
    const b = typeof piece === "string" ? bytesOf(piece) : piece;
    this.bytes += b.length;
    let i = 0, lf;
    if (this.carried) {
      lf = b.indexOf(LF);
      if (lf < 0) { this.carry.push(b.slice()); this.carried += b.length; return true; }
      let joined = new Uint8Array(this.carried + lf), o = 0;
      for (let k = 0; k < this.carry.length; k++) { joined.set(this.carry[k], o); o += this.carry[k].length; }
      joined.set(b.subarray(0, lf), o);
      this.carry = []; this.carried = 0;
      if (!this.line(joined, 0, joined.length)) return false;
      i = lf + 1;
    }
    while ((lf = b.indexOf(LF, i)) >= 0) {
      if (!this.line(b, i, lf)) return false;
      i = lf + 1;
    }
    if (i < b.length) { this.carry.push(b.slice(i)); this.carried = b.length - i; }
    // The caller may fill its buffer again: the fields of the last two
    // lines, which the repeat is judged by, are kept apart from it.
    [this.cur, this.prev].forEach(function (l) {
      if (l.b !== b) return;
      const from = l.f[0], to = l.f[5];
      l.b = b.slice(from, to);
      for (let k = 0; k < 6; k++) l.f[k] -= from;
    });
    return true;
  };

  // Positions as numbers (x, y, z, x, y, z, ...), count of them (all by
  // default): for a program that hands over its doubles rather than its
  // text. The last position is pole's repeat when it equals the one before
  // in value.
  Reader.prototype.pushPositions = function (xyz, count) {
    if (this.failure) return false;
    if (this.bytes) throw new Error("Reader: positions pushed after text");
    this.byValue = true;
    count = count === undefined ? Math.floor(xyz.length / 3) : count;
    for (let k = 0; k < count; k++) {
      this.lineNo++;
      if (!this.store(+xyz[3 * k], +xyz[3 * k + 1], +xyz[3 * k + 2])) return false;
    }
    return true;
  };

  Reader.prototype.end = function () {
    if (!this.failure && this.carried) {
      let joined = new Uint8Array(this.carried), o = 0;
      for (let k = 0; k < this.carry.length; k++) { joined.set(this.carry[k], o); o += this.carry[k].length; }
      this.carry = []; this.carried = 0;
      this.line(joined, 0, joined.length);
    }
    if (this.failure) return this.failure;
    const lines = this.lines;
    // A file that holds no position at all fails on its first line.
    if (!lines) return { ok: false, line: 1, why: "expected three numbers" };
    let repeat = 0;
    if (lines >= 2) {
      repeat = 1;
      if (this.byValue) {
        for (let a = 0; a < 3; a++) if (!Object.is(this.latest[a], this.before[a])) repeat = 0;
      } else {
        const p = this.prev, q = this.cur;
        for (let a = 0; a < 3; a++) {
          const ps = p.f[2 * a], pe = p.f[2 * a + 1], qs = q.f[2 * a], qe = q.f[2 * a + 1];
          if (pe - ps !== qe - qs) { repeat = 0; break; }
          for (let i = 0; i < pe - ps; i++) if (p.b[ps + i] !== q.b[qs + i]) { repeat = 0; break; }
        }
      }
    }
    const n = lines - repeat, kept = this.kept - (repeat && this.latest[3] ? 1 : 0);
    if (n > this.limit) return { ok: false, line: this.over, why: "too many positions", limit: this.limit };
    const ext = kept ? { lo: this.lo.slice(), hi: this.hi.slice() } : null;
    const last = Math.min(this.lastFinite, n - 1);
    const out = { ok: true, n: n, repeat: repeat, lines: lines, kept: kept, firstBad: this.firstBad, ext: ext,
      start: this.start, end: kept ? this.endAt.slice() : null, lastFinite: last };
    if (this.keep) { out.xyz = this.xyz.subarray(0, 3 * n); out.finite = this.finite.subarray(0, n); }
    return out;
  };

  // Reads a whole file (a Uint8Array of its bytes, or a string of one
  // character a byte). On success:
  //   { ok: true, n, repeat, lines, xyz, finite, kept, firstBad, ext, start, end, lastFinite }
  // n positions (the repeat not counted); lines, the lines that hold
  // positions (n + repeat); xyz, a Float64Array of 3n coordinates, as the
  // file has them (inf and nan too); finite[k] = 1 when position k (line
  // k + 1) has three finite coordinates; kept, how many do; firstBad, the
  // first position that does not (-1 when none); ext, the extents of the
  // finite positions (as extents() gives them); start and end, the first
  // and the last finite position, lastFinite the index of the last (null,
  // null and -1 when none). On failure:
  //   { ok: false, line, why }   why: "expected three numbers", "not a number: FIELD"
  function read(input, options) {
    const b = typeof input === "string" ? bytesOf(input) : input;
    // As many positions as lines: the arrays are made once, to size.
    let count = 1;
    for (let q = b.indexOf(LF); q >= 0; q = b.indexOf(LF, q + 1)) count++;
    const r = new Reader({ capacity: count, limit: options && options.limit });
    r.push(b);
    return r.end();
  }
  // Does the run stop being finite for good? The first position of the
  // finite tail's end: when every position from some k on is not finite
  // (a run that blew up), k; otherwise -1.
  function blowUp(t) {
    if (!t.n || t.finite[t.n - 1]) return -1;
    let k = t.n;
    while (k > 0 && !t.finite[k - 1]) k--;
    return k;
  }

  // The range of each axis over the finite positions:
  //   { lo: [x, y, z], hi: [x, y, z] }, or null when none is finite.
  function extents(xyz, finite, n) {
    let lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity], any = false;
    for (let k = 0; k < n; k++) {
      if (!finite[k]) continue;
      any = true;
      for (let a = 0; a < 3; a++) {
        const v = xyz[3 * k + a];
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
    let e = Math.floor(Math.log10(x)), f = x / Number("1e" + e);
    if (f >= 10) { e++; f /= 10; }        // log10 rounded the wrong way
    if (f < 1) { e--; f *= 10; }
    let m = f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10;
    if (m === 10) { m = 1; e++; }
    const r = Number(m + "e" + e);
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
    let span = 0, big = 0;
    for (let a = 0; a < 3; a++) {
      const w = halfWidth(ext.lo[a], ext.hi[a]);
      if (w > span) span = w;
      big = Math.max(big, Math.abs(ext.lo[a]), Math.abs(ext.hi[a]));
    }
    // span is half the largest extent; six ticks over the whole of it.
    const tick = span > 0 ? niceStep(span / 3) : big > 0 ? niceStep(big / 5) : 1;
    let box = [], lo = [], hi = [], mid = [], half = 0;
    for (let a = 0; a < 3; a++) {
      let l = Math.floor(ext.lo[a] / tick), h = Math.ceil(ext.hi[a] / tick);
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
    const v = t * tick;
    if (v === Infinity) return Number.MAX_VALUE;
    if (v === -Infinity) return -Number.MAX_VALUE;
    return v;
  }

  // A coordinate in the box's frame: the box maps into [-1, 1].
  function normalise(ax, a, v) {
    const d = Math.abs(v) < 1e300 && Math.abs(ax.mid[a]) < 1e300 ? v - ax.mid[a] : (v / 2 - ax.mid[a] / 2) * 2;
    return d / ax.half;
  }
  // normalise as (v - origin[a]) * scale, where no value of the box comes
  // near the end of the double range (there normalise takes halves, and
  // this is null): for a loop over millions of positions.
  //   affine(axes({ lo: [0, 0, 0], hi: [10, 4, 4] })) = { origin: [5, 2, 2], scale: 0.2 }
  function affine(ax) {
    for (let a = 0; a < 3; a++) if (!(Math.abs(ax.lo[a]) < 1e300 && Math.abs(ax.hi[a]) < 1e300)) return null;
    return { origin: ax.mid.slice(), scale: 1 / ax.half };
  }

  // The coordinate of axis a, in the file's units, of the point n of the
  // box's frame: normalise undone (n times half may pass the largest
  // double where the sum does not).
  //   denormalise(ax, a, normalise(ax, a, v)) = v, but for the rounding
  function denormalise(ax, a, n) {
    const d = n * ax.half, m = ax.mid[a];
    if (Math.abs(d) < 1e300 && Math.abs(m) < 1e300) return m + d;
    const v = (m / 2 + n * (ax.half / 2)) * 2;
    return v === Infinity ? Number.MAX_VALUE : v === -Infinity ? -Number.MAX_VALUE : v;
  }

  // A tick's label: the digits the tick step needs, in fixed notation, or
  // for very large or small numbers in exponential notation without
  // trailing zeros ("1.5e-300", "2e300").
  //   tickLabel(0.1, 3) = "0.3", tickLabel(1e-300, 15) = "1.5e-299", tickLabel(2, -4) = "-8"
  function tickLabel(tick, t) {
    const v = tickValue(tick, t);
    if (v === 0) return "0";
    const te = Math.floor(Math.log10(tick) + 1e-9);
    if (Math.abs(v) < 1e9 && tick >= 1e-4) return v.toFixed(Math.max(0, -te));
    const ve = Math.floor(Math.log10(Math.abs(v)) + 1e-9);
    const s = v.toExponential(Math.min(Math.max(ve - te, 0), 20));
    return s.replace(/\.?0+e/, "e").replace("e+", "e");
  }

  // A value for a readout: its shortest spelling when that has six
  // significant digits or fewer, else six; no trailing zeros.
  //   short(1000) = "1000", short(1 / 3) = "0.333333", short(1.5e-320) = "1.5e-320"
  function short(v) {
    if (!isFinite(v)) return String(v);
    const six = v.toPrecision(6);
    const s = Number(six) === v ? String(v) : six;
    if (s.indexOf("e") >= 0) return s.replace(/\.?0+e/, "e").replace("e+", "e");
    return s.indexOf(".") >= 0 ? s.replace(/\.?0+$/, "") : s;
  }

  // |Δr| of step k: the distance from position k to position k + 1 (the
  // speed times the step); NaN where either end is not finite, Infinity
  // where the distance exceeds the double range.
  function stepLength(xyz, finite, k) {
    if (!finite[k] || !finite[k + 1]) return NaN;
    let o = 3 * k, dx = xyz[o + 3] - xyz[o], dy = xyz[o + 4] - xyz[o + 1], dz = xyz[o + 5] - xyz[o + 2];
    const d2 = dx * dx + dy * dy + dz * dz;
    // Squares that neither overflow nor lose subnormals: the plain sum;
    // else the careful hypot, and for differences beyond the double range
    // the halves.
    if (d2 < 1e300 && d2 > 1e-300) return Math.sqrt(d2);
    if (isFinite(dx) && isFinite(dy) && isFinite(dz)) return Math.hypot(dx, dy, dz);
    dx = xyz[o + 3] / 2 - xyz[o] / 2; dy = xyz[o + 4] / 2 - xyz[o + 1] / 2; dz = xyz[o + 5] / 2 - xyz[o + 2] / 2;
    return 2 * Math.hypot(dx, dy, dz);
  }
  // |Δr| of every step, k from 0 to n - 2.
  function stepLengths(xyz, finite, n) {
    const d = new Float64Array(Math.max(0, n - 1));
    for (let k = 0; k + 1 < n; k++) d[k] = stepLength(xyz, finite, k);
    return d;
  }

  // The chart's data over every step of a run of any length: the steps in
  // bins of per consecutive steps (per = 1 up to max steps), each bin's
  // least and greatest finite |Δr| (NaN when it has none) and whether a
  // step that is not finite falls in it, so that the line breaks there.
  //   const b = new StepBins({ xyz, finite, n }, 65536); b.run(0, n - 1)
  //   -> b.per, b.count, b.lo, b.hi, b.gap; b.min, b.max over all finite steps
  // run(from, to) takes steps from to to (exclusive) in order, so that a
  // page can take 10^7 of them in slices.
  function StepBins(src, max) {
    const steps = Math.max(0, src.n - 1);
    this.src = src;
    this.steps = steps;
    this.per = Math.max(1, Math.ceil(steps / (max || 65536)));
    this.count = Math.ceil(steps / this.per);
    this.lo = new Float64Array(this.count).fill(NaN);
    this.hi = new Float64Array(this.count).fill(NaN);
    this.gap = new Uint8Array(this.count);
    this.min = Infinity; this.max = -Infinity;
  }
  StepBins.prototype.run = function (from, to) {
    const s = this.src, per = this.per, lo = this.lo, hi = this.hi;
    for (let k = from; k < to; k++) {
      const v = stepLength(s.xyz, s.finite, k), c = (k / per) | 0;
      if (!(v - v === 0)) { this.gap[c] = 1; continue; }
      if (!(v >= lo[c])) lo[c] = v;
      if (!(v <= hi[c])) hi[c] = v;
      if (v < this.min) this.min = v;
      if (v > this.max) this.max = v;
    }
  };

  // Two runs compared at the same time. The file's line k + 1 is the
  // position after step k + 1, at the time (k + 1) dt of a run of step dt;
  // the position of run q at the time of position k of run p (steps dp and
  // dq) is therefore position (k + 1) dp / dq - 1 of q, a position of its
  // own when the ratio is whole, else between two, taken on the straight
  // line between them.
  //   sameTime(4, 0.1, 0.05) = 9       twice the positions: position 9, not 8
  //   sameTime(1, 0.1, 0.04) = 4       the time 0.2 is 5 steps of 0.04
  function sameTime(k, dp, dq) {
    const j = (k + 1) * dp / dq - 1, r = Math.round(j);
    // A whole position, but for the rounding of the quotient.
    return Math.abs(j - r) <= 1e-9 * (Math.abs(j) + 1) ? r : j;
  }
  // The steps of two runs when not given: both taken to last as long, n - 1
  // steps each (pole makes time / step + 1 of them).
  //   stepRatio(1431, 2861) = 0.5      half the step, twice the positions
  function stepRatio(np, nq) { return np > 1 && nq > 1 ? (np - 1) / (nq - 1) : 1; }
  // The distance between position k of p and q at the same time (steps
  // dp, dq; only their ratio matters):
  //   { d, j }   j, the place in q (see sameTime); d NaN where q has no
  //              finite position there, before its first line (j < 0) or
  //              after its last (j > q.n - 1)
  function distanceAtTime(p, q, k, dp, dq) {
    const j = sameTime(k, dp, dq), out = { d: NaN, j: j };
    if (!(k < p.n) || !p.finite[k] || !(j >= 0) || !(j <= q.n - 1)) return out;
    const j0 = Math.floor(j), f = j - j0, j1 = f > 0 ? j0 + 1 : j0;
    if (!q.finite[j0] || !q.finite[j1]) return out;
    const d = [0, 0, 0];
    for (let c = 0; c < 3; c++) {
      const a = q.xyz[3 * j0 + c];
      d[c] = p.xyz[3 * k + c] - (f > 0 ? a + f * (q.xyz[3 * j1 + c] - a) : a);
    }
    out.d = Math.hypot(d[0], d[1], d[2]);
    return out;
  }

  // The URL fragment: "#view=xz&at=0.5&lang=ru&step=0.1&refstep=0.05"
  // chooses the view (3d, xy, xz, yz), the marker's place as a fraction of
  // the run (0 to 1), the language (en, ru) and the time steps of the run
  // and of its reference (numbers above 0). Anything else, or a malformed
  // part (a bad escape, an unknown view, a fraction outside [0, 1], a step
  // of 0, anything not a number), is ignored.
  //   parseFragment("#view=XZ&at=0.25") = { view: "xz", at: 0.25 }
  //   parseFragment("#at=50%&step=-1") = {}
  const NUMBER = /^(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/;
  function parseFragment(hash) {
    const out = {};
    String(hash || "").replace(/^#/, "").split("&").forEach(function (kv) {
      const eq = kv.indexOf("=");
      if (eq <= 0) return;
      let key, value;
      try {
        key = decodeURIComponent(kv.slice(0, eq));
        value = decodeURIComponent(kv.slice(eq + 1).replace(/\+/g, " "));
      } catch (e) {
        return;
      }
      value = value.trim().toLowerCase();
      if (key === "view" && /^(3d|xy|xz|yz)$/.test(value)) out.view = value;
      else if (key === "at" && NUMBER.test(value)) {
        const f = Number(value);
        if (f >= 0 && f <= 1) out.at = f;
      } else if (key === "lang" && /^(en|ru)$/.test(value)) out.lang = value;
      else if ((key === "step" || key === "refstep") && NUMBER.test(value)) {
        const d = Number(value);
        if (d > 0 && d < Infinity) out[key] = d;
      }
    });
    return out;
  }

  // The colours along the run, from the first step to the last: blue,
  // violet, pink, orange, yellow; colourAt(t) for t in [0, 1] gives
  // [r, g, b] in [0, 1]. The colour bar is drawn from the same stops.
  const STOPS = [[0.18, 0.50, 1.00], [0.61, 0.35, 0.96], [0.94, 0.31, 0.60], [1.00, 0.60, 0.20], [1.00, 0.88, 0.30]];
  function colourAt(t, out, o) {
    out = out || [0, 0, 0]; o = o || 0;
    const x = Math.min(Math.max(t, 0), 1) * (STOPS.length - 1), j = Math.min(Math.floor(x), STOPS.length - 2), u = x - j;
    for (let c = 0; c < 3; c++) out[o + c] = STOPS[j][c] + (STOPS[j + 1][c] - STOPS[j][c]) * u;
    return out;
  }
  function cssColour(rgb) {
    return "#" + rgb.map(function (c) { return ("0" + Math.round(c * 255).toString(16)).slice(-2); }).join("");
  }

  return {
    read: read, Reader: Reader, binaryString: binaryString, bytesOf: bytesOf, quoteField: quoteField, blowUp: blowUp,
    extents: extents, middle: middle, halfWidth: halfWidth, niceStep: niceStep, axes: axes, tickValue: tickValue,
    normalise: normalise, denormalise: denormalise, affine: affine, tickLabel: tickLabel, short: short, stepLength: stepLength, stepLengths: stepLengths,
    StepBins: StepBins, sameTime: sameTime, stepRatio: stepRatio, distanceAtTime: distanceAtTime,
    parseFragment: parseFragment, STOPS: STOPS, colourAt: colourAt,
    cssColour: cssColour
  };
});
