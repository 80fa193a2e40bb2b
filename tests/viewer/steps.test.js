// The |Δr| chart's numbers: what the chart draws shows the motion, not the
// file's six-digit rounding, on runs of the scheme made here whose true
// step lengths are known: node --test tests/viewer/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("path");
const T = require(path.join(__dirname, "..", "..", "tools", "viewer", "trajectory.js"));

// The uniform-field scheme of README.md (F = q·(V×B + E), V' = V + F·dt/m,
// X' = X + V·dt + F·dt²/(2m)), in doubles; the file's positions are X'
// to six significant digits, the exact ones kept beside them.
function run(V, B, E, dt, steps) {
  const q = -1.6, m = 9.11, file = new Float64Array(3 * steps), exact = new Float64Array(3 * steps);
  let X = [0, 0, 0];
  V = V.slice();
  for (let s = 0; s < steps; s++) {
    const F = [q * (E[0] + V[1] * B[2] - V[2] * B[1]), q * (E[1] + V[2] * B[0] - V[0] * B[2]), q * (E[2] + V[0] * B[1] - V[1] * B[0])];
    X = X.map((x, i) => x + V[i] * dt + 0.5 * F[i] * dt * dt / m);
    V = V.map((v, i) => v + F[i] * dt / m);
    for (let i = 0; i < 3; i++) { exact[3 * s + i] = X[i]; file[3 * s + i] = Number(X[i].toPrecision(6)); }
  }
  const t = { xyz: file, finite: new Uint8Array(steps).fill(1), n: steps, firstBad: -1 };
  t.ext = T.extents(t.xyz, t.finite, t.n);
  return { t, exact };
}
// What the chart draws (chart.js): the bins over cols columns, step k at
// column k/(steps − 1).
function drawn(t, bins, cols) {
  const b = bins || new T.StepBins(t, 65536);
  b.run(0, t.n - 1);
  const steps = t.n - 1;
  return { b, s: T.chartSeries(b, cols, (k) => k / (steps - 1)) };
}
// The exact step lengths, averaged over each column's steps.
function truth(exact, n, cols) {
  const sum = new Float64Array(cols), cnt = new Float64Array(cols);
  for (let k = 0; k + 1 < n; k++) {
    const c = Math.min(cols - 1, Math.floor(k / (n - 2) * (cols - 1) + 0.5)), o = 3 * k;
    sum[c] += Math.hypot(exact[o + 3] - exact[o], exact[o + 4] - exact[o + 1], exact[o + 5] - exact[o + 2]); cnt[c]++;
  }
  return sum.map((v, c) => (cnt[c] ? v / cnt[c] : NaN));
}
// The thickest column and the largest jump from one column to the next,
// as fractions of the range drawn, and the worst distance from the truth.
function shape(s, want) {
  let lo = Infinity, hi = -Infinity, band = 0, jump = 0, off = 0, prev = NaN;
  for (let c = 0; c < s.lo.length; c++) {
    if (isNaN(s.lo[c])) continue;
    lo = Math.min(lo, s.lo[c]); hi = Math.max(hi, s.hi[c]);
  }
  const range = hi - lo;
  for (let c = 0; c < s.lo.length; c++) {
    if (isNaN(s.lo[c])) continue;
    band = Math.max(band, (s.hi[c] - s.lo[c]) / range);
    const mid = (s.lo[c] + s.hi[c]) / 2;
    if (!isNaN(prev)) jump = Math.max(jump, Math.abs(mid - prev) / range);
    if (want && !isNaN(want[c])) off = Math.max(off, Math.abs(mid - want[c]) / range);
    prev = mid;
  }
  return { range, band, jump, off };
}

test("10^6 steps of the gyration example at step 0.000107: a smooth curve, the true one", () => {
  // examples/gyration.txt with the step 0.000107: the radius ≈ 5.69 puts y
  // up to 11.4, so the file's last digit there is 10^-4, and a step is
  // 1.07·10^-4 long: single steps are all rounding.
  const n = 1000000, cols = 600, { t, exact } = run([1, 0, 0.05], [0, 0, 1], [0, 0, 0], 0.000107, n);
  const { b, s } = drawn(t, null, cols), want = truth(exact, n, cols), got = shape(s, want);
  assert.ok(b.window > 1, "a window: " + b.window);
  assert.equal(b.rounding, false);
  // The scheme's energy grows by (1 + (ω·dt)²) a step: |Δr| by its square
  // root over the run, (1 + (0.1756·0.000107)²)^(n/2) − 1 = 1.77·10^-4 of
  // v⊥·dt ≈ 1.07·10^-4: a rise of about 1.9·10^-8.
  assert.ok(got.range > 1.6e-8 && got.range < 2.1e-8, "the range drawn: " + got.range);
  assert.ok(got.band < 0.03, "the thickest column: " + got.band + " of the range");
  assert.ok(got.jump < 0.03, "the largest jump between columns: " + got.jump + " of the range");
  assert.ok(got.off < 0.03, "the curve off the true |Δr| by " + got.off + " of the range");
  // Single steps, as the chart drew them before: a band of rounding.
  const raw = shape(drawn(t, new T.StepBins(t, 65536, { m: 0 }), cols).s, want);
  assert.ok(raw.band > 0.3 && raw.range > 100 * got.range, "single steps: band " + raw.band + ", range " + raw.range);
});

test("which runs take a window, and when the rounding still dominates", () => {
  // [what, V, B, E, dt, steps, window, rounding]
  const cases = [
    // Near the origin with large steps, the rounding is far below the change.
    ["exb-drift", [0, 0, 0], [0, 0, 1], [0, 0.1, 0], 0.1, 1431, 1, false],
    ["short", [1, 0, 0], [0, 0, 1], [0, 0, 0], 0.5, 40, 1, false],
    // A straight line at constant speed: |Δr| does not change at all, and
    // what the file shows of it is rounding, with any window.
    ["uniform motion", [1, 0.5, 0], [0, 0, 0], [0, 0, 0], 0.001, 100000, null, true],
  ];
  for (const [what, V, B, E, dt, steps, window, rounding] of cases) {
    const { t } = run(V, B, E, dt, steps), b = new T.StepBins(t, 65536);
    if (window !== null) assert.equal(b.window, window, what);
    else assert.ok(b.window > 1, what + ": " + b.window);
    assert.equal(b.rounding, rounding, what);
  }
  // Positions that are not finite keep single steps (a window would join
  // values across the gap).
  const { t } = run([1, 0, 0.05], [0, 0, 1], [0, 0, 0], 0.000107, 20000);
  t.finite[500] = 0; t.firstBad = 500;
  assert.equal(new T.StepBins(t, 65536).window, 1);
});

test("the sliding window's sums stay those taken anew", () => {
  // The sums slide one position at a time; every value equals the one
  // taken from its own window directly: on each axis the slopes of
  // straight lines through the positions j = −h .. h, L(h) = Σ j·x / Σ j²,
  // for h = m and m/2, combined so that the cubic term of the path goes:
  // L(h) = v + c·r(h), r(h) = Σ j⁴ / Σ j², so v = (r(m)·L(m/2) − r(m/2)·L(m)) / (r(m) − r(m/2)).
  const { t } = run([1, 0, 0.05], [0, 0, 1], [0, 0, 0], 0.000107, 30000);
  const m = 40, b = new T.StepBins(t, 1 << 20, { m });
  for (let from = 0; from < b.values; from += 777) b.run(from, Math.min(b.values, from + 777));
  const pw = (h, e) => { let s = 0; for (let j = -h; j <= h; j++) s += j ** e; return s; };
  const slope = (p, a, h) => { let s = 0; for (let j = -h; j <= h; j++) s += j * t.xyz[3 * (p + j) + a]; return s / pw(h, 2); };
  const r1 = pw(20, 4) / pw(20, 2), r2 = pw(40, 4) / pw(40, 2);
  for (const i of [0, 1, 1023, 1024, 1025, 12345, b.values - 1]) {
    const p = m + i, v = [0, 1, 2].map((a) => (r2 * slope(p, a, 20) - r1 * slope(p, a, 40)) / (r2 - r1));
    const want = Math.hypot(...v);
    assert.ok(Math.abs(b.lo[i] - want) <= 1e-9 * want, `value ${i}: ${b.lo[i]} against ${want}`);
  }
  // A cubic path is drawn as its own slope: x = j³/10^9 along x, so
  // |Δr| at position p is 3p²/10^9 exactly.
  const n = 2000, cubic = new Float64Array(3 * n);
  for (let p = 0; p < n; p++) cubic[3 * p] = p ** 3 / 1e9;
  const cb = new T.StepBins({ xyz: cubic, finite: new Uint8Array(n).fill(1), n }, 1 << 20, { m: 30 });
  cb.run(0, cb.values);
  for (const i of [0, 500, cb.values - 1]) {
    const p = 30 + i;
    assert.ok(Math.abs(cb.lo[i] - 3 * p * p / 1e9) <= 1e-9 * 3 * p * p / 1e9 + 1e-18, `cubic at ${p}: ${cb.lo[i]}`);
  }
});
