// The trajectory reader and the page's pure numbers, as tables of literal
// cases: node --test tests/viewer/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("path");
const T = require(path.join(__dirname, "..", "..", "tools", "viewer", "trajectory.js"));
const TEXTS = require(path.join(__dirname, "..", "..", "tools", "viewer", "texts.js"));

const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
const read = (s) => T.read(bytes(s));
const coords = (t) => Array.from(t.xyz);

test("files that are trajectories: counts, repeat, values", () => {
  // [file, n, repeat, kept, firstBad, coordinates]
  const cases = [
    ["1 2 3\n", 1, 0, 1, -1, [1, 2, 3]],
    ["1 2 3", 1, 0, 1, -1, [1, 2, 3]],                          // no line end at the end
    ["1 2 3\n1 2 3\n", 1, 1, 1, -1, [1, 2, 3]],                 // one step: the end twice
    ["1 2 3\n4 5 6\n4 5 6\n", 2, 1, 2, -1, [1, 2, 3, 4, 5, 6]],
    ["1 2 3\n4 5 6\n4 5 6.0\n", 3, 0, 3, -1, [1, 2, 3, 4, 5, 6, 4, 5, 6]],  // the repeat is the same text
    ["1 2 3\n1 2 3\n1 2 4\n", 3, 0, 3, -1, [1, 2, 3, 1, 2, 3, 1, 2, 4]],
    ["\xEF\xBB\xBF1 2 3\n", 1, 0, 1, -1, [1, 2, 3]],             // byte-order mark
    ["1 2 3\r\n4 5 6\r\n4 5 6\r\n", 2, 1, 2, -1, [1, 2, 3, 4, 5, 6]],  // CRLF
    ["1 2 3\n4 5 6\n\n\n", 2, 0, 2, -1, [1, 2, 3, 4, 5, 6]],     // blank lines after the end
    ["1 2 3\r\n\r\n  \t\r\n", 1, 0, 1, -1, [1, 2, 3]],
    ["  1\t2   3  \n", 1, 0, 1, -1, [1, 2, 3]],                  // blanks anywhere
    ["+1 .5 1.\n", 1, 0, 1, -1, [1, 0.5, 1]],
    ["007 -0 1e-3\n", 1, 0, 1, -1, [7, -0, 0.001]],
    ["1e-300 2.5E+300 4.9e-324\n", 1, 0, 1, -1, [1e-300, 2.5e300, 5e-324]],
    ["1e05 1e-05 1E+100\n", 1, 0, 1, -1, [1e5, 1e-5, 1e100]],    // two- and three-digit exponents
    ["1.5e-320 -1.5e-320 0\n", 1, 0, 1, -1, [1.5e-320, -1.5e-320, 0]],  // subnormal
    ["1 nan 3\ninf 2 3\n-inf 1 1\n+nan 1 1\n4 5 6\n", 5, 0, 1, 0, [1, NaN, 3, Infinity, 2, 3, -Infinity, 1, 1, NaN, 1, 1, 4, 5, 6]],
    ["1e400 0 0\n1e-400 0 0\n", 2, 0, 1, 0, [Infinity, 0, 0, 0, 0, 0]],  // overflow, underflow
    ["1 2 3\nnan nan nan\nnan nan nan\n", 2, 1, 1, 1, [1, 2, 3, NaN, NaN, NaN]],
  ];
  for (const [file, n, repeat, kept, firstBad, xyz] of cases) {
    const t = read(file);
    assert.equal(t.ok, true, JSON.stringify(file));
    assert.deepEqual([t.n, t.repeat, t.kept, t.firstBad], [n, repeat, kept, firstBad], JSON.stringify(file));
    assert.deepEqual(coords(t), xyz, JSON.stringify(file));
    assert.equal(t.lines, n + repeat);
  }
  // -0 keeps its sign.
  assert.ok(Object.is(read("1 -0 3\n").xyz[1], -0));
});

test("files that are not trajectories: the line and the reason", () => {
  const cases = [
    ["", 1, "expected three numbers"],
    ["\n\n", 1, "expected three numbers"],
    ["\xEF\xBB\xBF", 1, "expected three numbers"],
    ["1 2 3\n4 5\n", 2, "expected three numbers"],
    ["1 2 3 4\n", 1, "expected three numbers"],
    ["1 2 3\n\n4 5 6\n", 2, "expected three numbers"],            // a blank line within
    ["1 2 3\n1,5 2 3\n", 2, "not a number: 1,5"],
    ["1 2 x\n", 1, "not a number: x"],
    ["1 2 .\n", 1, "not a number: ."],
    ["1 2 1e\n", 1, "not a number: 1e"],
    ["1 2 e5\n", 1, "not a number: e5"],
    ["1 2 0x10\n", 1, "not a number: 0x10"],
    ["1 2 INF\n", 1, "not a number: INF"],
    ["1 2 infinity\n", 1, "not a number: infinity"],
    ["1 2 --1\n", 1, "not a number: --1"],
    ["1 2 3\r\r\n4 5 6\n", 1, "not a number: 3\\x0d"],          // one CR only is the line end's
    ["\xEF\xBB\xBF\xEF\xBB\xBF1 2 3\n", 1, "not a number: \\xef\\xbb\\xbf1"],
    ["1 2 \x1b[31mred\n", 1, "not a number: \\x1b[31mred"],      // terminal escapes are escaped
    ["1 2 a\\b\n", 1, "not a number: a\\\\b"],
    ["1 2 " + "9".repeat(39) + "xy\n", 1, "not a number: " + "9".repeat(39) + "x..."],
    ["1 2 " + "\x01".repeat(20) + "\n", 1, "not a number: " + "\\x01".repeat(10) + "..."],
    ["1 2 " + "a".repeat(40) + "\n", 1, "not a number: " + "a".repeat(40)],
    ["1 2 caf\xC3\xA9\n", 1, "not a number: caf\\xc3\\xa9"],
  ];
  for (const [file, line, why] of cases) {
    const t = read(file);
    assert.deepEqual(t, { ok: false, line, why }, JSON.stringify(file));
  }
});

test("a string of one character a byte reads as its bytes do", () => {
  const file = "\xEF\xBB\xBF1 2 3\r\n4 5 6\r\n4 5 6\r\n";
  assert.deepEqual(coords(T.read(file)), coords(read(file)));
  const big = new Uint8Array(100000).fill(0x41);
  assert.equal(T.binaryString(big).length, 100000);
});

test("a file in pieces, split anywhere, reads as the whole", () => {
  // The cases where a line's end, a blank line or the last line decide.
  const files = ["1 2 3\n4 5 6\n4 5 6\n", "1 2 3\n4 5 6\n4 5 6.0\n", "\xEF\xBB\xBF1 2 3\r\n4 5 6\r\n4 5 6\r\n",
    "1 2 3\r\n\r\n  \t\r\n", "1 2 3\n\n4 5 6\n", "\n\n1 2 3\n", "1 2 3\r\r\n4 5 6\n", "1 2 3\r\r\n", "1 2 3 \r\r\n\n",
    "1 2 3 \r \n4 5 6\n", "1 2 3\n1,5 2 3\n", "1 nan 3\ninf 2 3\n-inf 1 1\n", "1 2 3\nnan nan nan\nnan nan nan\n",
    "\xEF\xBB\xBF", "", "   ", "1 2 3", "1 2 3\n4 5", "1 2 1e\n", "1e-300 2.5E+300 4.9e-324\n", "1 2 " + "9".repeat(60) + "\n"];
  const summary = (t) => t.ok ? [t.n, t.repeat, t.lines, t.kept, t.firstBad, coords(t), t.ext, t.start, t.end, t.lastFinite] : t;
  for (const file of files) {
    const whole = summary(read(file)), b = bytes(file);
    // Every split in two, and a byte at a time.
    const splits = [];
    for (let k = 0; k <= b.length; k++) splits.push([b.subarray(0, k), b.subarray(k)]);
    splits.push(Array.from(b, (c) => Uint8Array.of(c)));
    for (const pieces of splits) {
      const r = new T.Reader({ capacity: 1 });
      for (const p of pieces) r.push(p);
      assert.deepEqual(summary(r.end()), whole, JSON.stringify(file) + " in " + pieces.length + " pieces");
      assert.equal(r.bytes, b.length);
    }
    // One buffer filled again for every piece, as a file is read.
    for (const size of [5, 7, 16]) {
      const r = new T.Reader(), buf = new Uint8Array(size);
      for (let k = 0; k < b.length; k += size) {
        const piece = b.subarray(k, k + size);
        buf.set(piece);
        r.push(buf.subarray(0, piece.length));
        buf.fill(0x58);
      }
      assert.deepEqual(summary(r.end()), whole, JSON.stringify(file) + " through one buffer of " + size);
    }
  }
});

test("read without keeping the positions: counts, extents, ends; each handed over", () => {
  // [file, start, end, last finite]
  const cases = [["1 2 3\n4 5 6\n4 5 6\n", [1, 2, 3], [4, 5, 6], 1], ["nan 0 0\n1 2 3\ninf 0 0\n7 8 9\nnan 1 1\n", [1, 2, 3], [7, 8, 9], 3],
    ["nan 0 0\n", null, null, -1], ["1 2 3\n", [1, 2, 3], [1, 2, 3], 0]];
  for (const [file, start, end, lastFinite] of cases) {
    const whole = read(file), seen = [];
    const r = new T.Reader({ store: false, sink: (k, x, y, z, f) => seen.push([k, x, y, z, f]) });
    r.push(bytes(file));
    const t = r.end();
    assert.deepEqual([t.n, t.repeat, t.kept, t.firstBad, t.ext, t.xyz, t.finite], [whole.n, whole.repeat, whole.kept, whole.firstBad, whole.ext, undefined, undefined]);
    assert.deepEqual([t.start, t.end, t.lastFinite], [start, end, lastFinite], file);
    assert.deepEqual([whole.start, whole.end, whole.lastFinite], [start, end, lastFinite], file);
    assert.deepEqual(seen.map((p) => p.slice(1, 4)).flat(), Array.from(read(file).xyz).concat(whole.repeat ? end : []), file);
    assert.deepEqual(seen.map((p) => p[4]), Array.from(whole.finite).concat(whole.repeat ? [1] : []), file);
  }
});

test("positions as numbers; a limit on their number", () => {
  const r = new T.Reader();
  r.pushPositions(new Float64Array([1, 2, 3, 4, 5, 6]));
  r.pushPositions([4, 5, 6, NaN, 0, 0], 1);
  const t = r.end();
  assert.deepEqual([t.n, t.repeat, t.kept, coords(t)], [2, 1, 2, [1, 2, 3, 4, 5, 6]]);
  const q = new T.Reader();
  q.pushPositions([1, 2, 3, NaN, 0, 0, NaN, 0, 0]);
  assert.deepEqual([q.end().n, q.end().repeat], [2, 1]);
  assert.throws(() => q.push("1 2 3\n"));
  // [file, limit, ok or the line of the first position too many]
  const limits = [["1 2 3\n4 5 6\n7 8 9\n", 2, 3], ["1 2 3\n4 5 6\n", 2, true], ["1 2 3\n4 5 6\n4 5 6\n", 2, true],
    ["1 2 3\n\n", 1, true], ["1 2 3\n4 5 6\n7 8 9\n7 8 9\n", 2, 3], ["1 2 3\n4 5 6\n7 8 9\n10 11 12\n", 2, 3]];
  for (const [file, limit, want] of limits) {
    const t = T.read(bytes(file), { limit });
    assert.deepEqual(t.ok ? true : t, want === true ? true : { ok: false, line: want, why: "too many positions", limit }, file);
  }
});

test("a run that blew up: the first position of the non-finite tail", () => {
  const cases = [["1 2 3\n", -1], ["1 2 3\nnan 0 0\n4 5 6\n", -1], ["1 2 3\n1e308 0 0\ninf 0 0\nnan nan nan\n", 2],
    ["nan 0 0\n", 0], ["1 0 0\n2 0 0\ninf 0 0\ninf 0 0\n", 2]];
  for (const [file, k] of cases) assert.equal(T.blowUp(read(file)), k, file);
});

test("extents over the finite positions, the whole double range", () => {
  const cases = [
    ["1 2 3\n-1 5 3\n", { lo: [-1, 2, 3], hi: [1, 5, 3] }],
    ["1e-300 0 0\n3e-300 0 0\n", { lo: [1e-300, 0, 0], hi: [3e-300, 0, 0] }],
    ["-1.7e308 0 0\n1.7e308 0 0\nnan 9 9\n", { lo: [-1.7e308, 0, 0], hi: [1.7e308, 0, 0] }],
    ["inf 0 0\n", null],
  ];
  for (const [file, want] of cases) {
    const t = read(file);
    assert.deepEqual(T.extents(t.xyz, t.finite, t.n), want, file);
  }
});

test("nice tick steps: 1, 2, 5 times a power of ten", () => {
  const cases = [[0.13, 0.1], [0.3, 0.2], [0.7, 0.5], [0.8, 1], [1, 1], [14, 10], [16, 20], [4e-300, 5e-300],
    [3e300, 2e300], [1e-320, 1e-320], [7e-323, 7e-323], [1.7e308, 1e308], [9e307, 1e308], [5e-324, 5e-324]];
  for (const [x, want] of cases) {
    const got = T.niceStep(x);
    assert.ok(Math.abs(got - want) <= 1e-12 * want, `niceStep(${x}) = ${got}, want ${want}`);
  }
});

test("axes: box in whole ticks, its middle and half-width, every range drawable", () => {
  // [lo, hi] of X (Y and Z 0): tick, X's box in ticks, X's tick labels at the ends
  const cases = [
    [[0, 10], 2, [0, 5], ["0", "10"]],
    [[-0.3, 0.3], 0.1, [-3, 3], ["-0.3", "0.3"]],
    [[1e-300, 3e-300], 2e-301, [5, 15], ["1e-300", "3e-300"]],
    [[-1e300, 1e300], 2e299, [-5, 5], ["-1e300", "1e300"]],
    [[2e-18, 4e-18], 2e-19, [10, 20], ["2e-18", "4e-18"]],
    [[1e6, 1e6 + 1e-3], 0.0002, [5000000000, 5000000005], ["1000000.0000", "1000000.0010"]],
    [[5, 5], 1, [4, 6], ["4", "6"]],                      // a point: a fifth of its distance
    [[0, 0], 1, [-1, 1], ["-1", "1"]],
    // Whole ticks beyond the largest double: the box ends at it.
    [[-1.7e308, 1.7e308], 5e307, [-4, 4], ["-1.8e308", "1.8e308"]],
  ];
  for (const [[lo, hi], tick, box, ends] of cases) {
    const ax = T.axes({ lo: [lo, 0, 0], hi: [hi, 0, 0] });
    assert.ok(Math.abs(ax.tick - tick) <= 1e-12 * tick, `[${lo}, ${hi}]: tick ${ax.tick}`);
    assert.deepEqual(ax.box[0], box, `[${lo}, ${hi}]`);
    assert.deepEqual([T.tickLabel(ax.tick, box[0]), T.tickLabel(ax.tick, box[1])], ends, `[${lo}, ${hi}]`);
    // The box maps into [-1, 1] with the data inside (but for the rounding of
    // the middle, a ten-millionth of the box far from the origin), finite.
    const nlo = T.normalise(ax, 0, lo), nhi = T.normalise(ax, 0, hi);
    assert.ok(Number.isFinite(nlo) && Number.isFinite(nhi) && nlo >= -1 - 1e-6 && nhi <= 1 + 1e-6, `[${lo}, ${hi}]: ${nlo} ${nhi}`);
    assert.ok(Number.isFinite(ax.half) && ax.half > 0);
    // As an affine map, where the box keeps clear of the double's end.
    const af = T.affine(ax);
    if (Math.abs(lo) < 1e300 && Math.abs(hi) < 1e300) {
      for (const v of [lo, hi]) assert.ok(Math.abs((v - af.origin[0]) * af.scale - T.normalise(ax, 0, v)) < 1e-12);
    } else assert.equal(af, null);
    // And back to the file's units.
    for (const v of [lo, hi]) {
      const back = T.denormalise(ax, 0, T.normalise(ax, 0, v));
      assert.ok(Math.abs(back - v) <= 1e-12 * Math.max(Math.abs(v), ax.half), `[${lo}, ${hi}]: ${v} back as ${back}`);
    }
    if (hi > lo) assert.ok(nhi - nlo > 0.2, `[${lo}, ${hi}]: the motion spans ${nhi - nlo} of the box`);
  }
  // A flat axis between two ticks keeps them; one on a tick gets one
  // either side.
  assert.deepEqual(T.axes({ lo: [0, 0, 7], hi: [10, 4, 7] }).box, [[0, 5], [0, 2], [3, 4]]);
  assert.deepEqual(T.axes({ lo: [0, 0, 6], hi: [10, 4, 6] }).box, [[0, 5], [0, 2], [2, 4]]);
});

test("tick labels and readouts", () => {
  const cases = [[0.1, 3, "0.3"], [2, -4, "-8"], [1e-300, 15, "1.5e-299"], [1e300, 2, "2e300"], [0.5, 0, "0"],
    [1e-5, 3, "3e-5"], [5e7, 3, "150000000"], [5e8, 3, "1.5e9"], [5e-5, 3, "1.5e-4"]];
  for (const [tick, t, want] of cases) assert.equal(T.tickLabel(tick, t), want, `${tick} x ${t}`);
  const shorts = [[0.0521682, "0.0521682"], [1000, "1000"], [1.5e-320, "1.5e-320"], [-2.5e300, "-2.5e300"],
    [1 / 3, "0.333333"], [NaN, "NaN"], [Infinity, "Infinity"], [123456789, "1.23457e8"]];
  for (const [v, want] of shorts) assert.equal(T.short(v), want);
});

test("|Δr| per step, in bins over any number of steps", () => {
  const t = read("0 0 0\n3 4 0\nnan 0 0\n3 4 12\n3 4 12\n-1.5e308 0 0\n1.5e308 0 0\n");
  assert.equal(t.n, 7);
  assert.deepEqual(Array.from(T.stepLengths(t.xyz, t.finite, t.n)), [5, NaN, NaN, 0, 1.5e308, Infinity]);
  assert.deepEqual(Array.from(T.stepLengths(new Float64Array(3), new Uint8Array([1]), 1)), []);
  // Subnormal steps keep their digits: 3e-320 and 4e-320 give 5e-320.
  const sub = read("0 0 0\n3e-320 4e-320 0\n");
  assert.equal(T.stepLength(sub.xyz, sub.finite, 0), 5e-320);
  // Bins of one step are the steps; of more, their least and greatest.
  // A step beyond the double range breaks the line, as one not finite.
  const one = new T.StepBins(t, 100);
  one.run(0, t.n - 1);
  assert.deepEqual([one.per, one.count, Array.from(one.lo), Array.from(one.gap), one.min, one.max],
    [1, 6, [5, NaN, NaN, 0, 1.5e308, NaN], [0, 1, 1, 0, 0, 1], 0, 1.5e308]);
  const two = new T.StepBins(t, 3);
  two.run(0, 3); two.run(3, 6);
  assert.deepEqual([two.per, two.count, Array.from(two.lo), Array.from(two.hi), Array.from(two.gap)],
    [2, 3, [5, 0, 1.5e308], [5, 0, 1.5e308], [1, 1, 1]]);
});

test("two runs compared at the same time", () => {
  // Line k + 1 of a file is the position after step k + 1, at (k + 1) dt.
  // [k, dp, dq, position of q at that time]
  const times = [[0, 0.1, 0.1, 0], [4, 0.1, 0.1, 4], [0, 0.1, 0.05, 1], [4, 0.1, 0.05, 9], [9, 0.05, 0.1, 4],
    [0, 0.05, 0.1, -0.5], [1, 0.1, 0.04, 4], [0, 0.1, 0.03, 2.3333333333333335], [2, 1e-3, 1e-3 / 3, 8]];
  for (const [k, dp, dq, want] of times) assert.equal(T.sameTime(k, dp, dq), want, `${k} ${dp} ${dq}`);
  // Without the steps: both runs taken to last as long.
  assert.equal(T.stepRatio(1431, 2861), 0.5);
  assert.equal(T.stepRatio(3, 3), 1);
  // p, steps of 0.1 along x at speed 1: x = 0.1 (k + 1). h, steps of 0.05
  // at the same speed but 3 off in z at its third position.
  const p = read("0.1 0 0\n0.2 0 0\n0.3 0 0\n"), h = read("0.05 0 0\n0.1 0 0\n0.15 0 3\n0.2 0 0\n0.25 0 0\n0.3 0 0\n");
  const at = (q, k, dp, dq) => T.distanceAtTime(p, q, k, dp, dq);
  assert.deepEqual([0, 1, 2].map((k) => at(h, k, 0.1, 0.05)), [{ d: 0, j: 1 }, { d: 0, j: 3 }, { d: 0, j: 5 }]);
  // Steps of 0.04: between positions, on the line between them.
  const f = read("0.04 0 0\n0.08 0 0\n0.12 0 4\n0.16 0 0\n0.2 0 0\n");
  assert.deepEqual(at(f, 0, 0.1, 0.04), { d: 2, j: 1.5 });
  assert.deepEqual(at(f, 1, 0.1, 0.04), { d: 0, j: 4 });
  // Before the first line, after the last, or not finite: no distance.
  const g = read("0.2 0 0\nnan 0 0\n0.6 0 0\n");
  assert.deepEqual([0, 1, 2].map((k) => at(g, k, 0.1, 0.2)).map((r) => [r.d, +r.j.toFixed(12)]), [[NaN, -0.5], [0, 0], [NaN, 0.5]]);
  assert.deepEqual(at(read("0.1 0 0\n"), 1, 0.1, 0.1), { d: NaN, j: 1 });
});

test("URL fragments: the view, the marker's place, the language, the steps; anything malformed ignored", () => {
  const cases = [
    ["#view=xz&at=0.5", { view: "xz", at: 0.5 }],
    ["view=XZ&at=0.25", { view: "xz", at: 0.25 }],
    ["#at=1&view=3d&lang=ru", { at: 1, view: "3d", lang: "ru" }],
    ["#at=0", { at: 0 }],
    ["#at=.5e0", { at: 0.5 }],
    ["#at=50%", {}],
    ["#at=%E0%A4%A", {}],
    ["#view=%zz&at=0.5", { at: 0.5 }],
    ["#at=1.5", {}],
    ["#at=-0.1", {}],
    ["#at=NaN&view=side&lang=de", {}],
    ["#at=Infinity", {}],
    ["#at=0x1", {}],
    ["#=3d&&view&x=1", {}],
    ["#view=xy&view=yz", { view: "yz" }],
    ["#step=0.1&refstep=5e-2", { step: 0.1, refstep: 0.05 }],
    ["#step=0&refstep=-1", {}],
    ["#step=1e999&refstep=x", {}],
    ["", {}],
    [undefined, {}],
  ];
  for (const [hash, want] of cases) assert.deepEqual(T.parseFragment(hash), want, String(hash));
});

test("colours along the run and the summary line", () => {
  assert.deepEqual(T.colourAt(0), T.STOPS[0]);
  assert.deepEqual(T.colourAt(1), T.STOPS[4]);
  assert.equal(T.cssColour(T.colourAt(0.5)), "#f04f99");
  assert.equal(T.cssColour(T.colourAt(-3)), T.cssColour(T.STOPS[0]));
  const cases = [["1 2 3\n", "1 position"], ["1 2 3\n1 2 3\n", "1 position, one per step"],
    ["1 2 3\nnan 0 0\ninf 0 0\ninf 0 0\n", "3 positions, one per step (2 not finite, left out)"],
    ["1 2 3\n4 5 6\n", "2 positions"]];
  for (const [file, want] of cases) assert.equal(TEXTS.en.summary(read(file)), want);
});

test("numbers read as Number reads them: 3 x 66666 spellings from a fixed seed", () => {
  // A small generator (xorshift32) so that the cases are the same on every run.
  let x = 2463534242;
  const rnd = (n) => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x % n; };
  const digits = (n) => Array.from({ length: n }, () => rnd(10)).join("");
  const fields = [];
  for (let k = 0; k < 3 * 66666; k++) {
    const sign = ["", "-", "+"][rnd(3)];
    const int = digits(rnd(12)), frac = digits(rnd(20));
    let f = sign + (int || (frac ? "" : "0")) + (frac || rnd(2) ? "." + frac : "");
    if (rnd(2)) f += ["e", "E"][rnd(2)] + ["", "-", "+"][rnd(3)] + digits(1 + rnd(3));
    fields.push(f);
  }
  // Three a line; every line is a position.
  const lines = [];
  for (let k = 0; k < fields.length; k += 3) lines.push(fields.slice(k, k + 3).join(" "));
  // A last line equal to the one before would be the repeat: end with one
  // that is not.
  lines.push("1 2 3");
  const t = read(lines.join("\n") + "\n");
  assert.equal(t.ok, true, JSON.stringify(t));
  for (let k = 0; k < fields.length; k++) {
    const want = Number(fields[k].replace(/^\+/, ""));
    if (!Object.is(t.xyz[k], want)) assert.fail(`${fields[k]}: read ${t.xyz[k]}, Number gives ${want}`);
  }
});
