// The level of detail: what thinning keeps, and how far what it leaves out
// lies from the path drawn, on runs whose shape is known: node --test tests/viewer/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("path");
const D = require(path.join(__dirname, "..", "..", "tools", "viewer", "detail.js"));

const same = (a, v) => v;
const run = (pts) => {
  const n = pts.length, xyz = new Float64Array(3 * n), finite = new Uint8Array(n);
  pts.forEach((p, k) => { xyz.set(p, 3 * k); finite[k] = p.every(Number.isFinite) ? 1 : 0; });
  return { xyz, finite, n, map: same };
};

// The distance of point p from the segment a-b.
function toSegment(p, a, b) {
  const d = [0, 1, 2].map((i) => b[i] - a[i]), v = [0, 1, 2].map((i) => p[i] - a[i]);
  const dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const t = dd > 0 ? Math.min(1, Math.max(0, (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd)) : 0;
  return Math.hypot(v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]);
}
const at = (r, k) => [r.xyz[3 * k], r.xyz[3 * k + 1], r.xyz[3 * k + 2]];

// Every left-out position lies within bound(k) of the segment between the
// kept positions around it; every stretch of finite positions starts and
// ends with a kept one, and none is joined across a gap.
function checkThinned(r, kept, bound) {
  let worst = 0, prev = -1;
  const stretches = [];
  for (let k = 0, s = -1; k <= r.n; k++) {
    if (k < r.n && r.finite[k]) { if (s < 0) s = k; } else if (s >= 0) { stretches.push([s, k - 1]); s = -1; }
  }
  const broken = [];
  let cur = [];
  for (const k of kept) { if (k < 0) { broken.push(cur); cur = []; } else cur.push(k); }
  if (cur.length) broken.push(cur);
  assert.deepEqual(broken.map((p) => [p[0], p[p.length - 1]]), stretches);
  for (const p of broken) {
    for (let i = 0; i + 1 < p.length; i++) {
      assert.ok(p[i + 1] > p[i]);
      for (let k = p[i] + 1; k < p[i + 1]; k++) {
        const e = toSegment(at(r, k), at(r, p[i]), at(r, p[i + 1]));
        worst = Math.max(worst, e / bound(k));
      }
    }
    prev = p;
  }
  return worst;
}

test("what thinning keeps: ends, turning points, gaps", () => {
  // [positions, tolerance, kept]
  const cases = [
    [[[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0], [1, 0, 0]], 0.1, [0, 3, 4]],       // back along the line
    [[[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]], 0.1, [0, 3]],                    // one segment
    [[[0, 0, 0], [1, 0, 0], [2, 0, 0], [2, 1, 0], [2, 2, 0]], 0.1, [0, 2, 4]],     // a corner
    [[[0, 0, 0], [1, 0.05, 0], [2, 0, 0]], 0.1, [0, 2]],                             // within the tolerance
    [[[0, 0, 0], [1, 0.5, 0], [2, 0, 0]], 0.1, [0, 1, 2]],
    [[[0, 0, 0], [1, 0, 0], [NaN, 0, 0], [2, 0, 0], [3, 0, 0]], 0.1, [0, 1, -1, 3, 4]],   // a gap
    [[[NaN, 0, 0], [1, 0, 0], [Infinity, 0, 0]], 0.1, [1, -1]],                      // a lone finite position
    [[[5, 5, 5]], 0.1, [0]],
    [[[5, 5, 5], [5, 5, 5], [5, 5, 5]], 0.1, [0, 2]],                                // standing still
    [[[0, 0, 0], [0, 0, 0.01], [0, 0, 0.02], [0, 0, 0.01]], 0.1, [0, 3]],           // a turn within the tolerance
    [[0, 1, 2, 3, 2.95, 2.9, 2.85, 2].map((x) => [x, 0, 0]), 0.1, [0, 3, 7]],        // back slowly: the furthest reach
  ];
  for (const [pts, tol, want] of cases) assert.deepEqual(Array.from(D.thin(run(pts), { tol })), want, JSON.stringify(pts));
});

test("a helix of 300000 positions: few kept, none left out farther than twice the tolerance", () => {
  const n = 300000, pts = [];
  for (let k = 0; k < n; k++) pts.push([Math.cos(k / 6000), Math.sin(k / 6000), k / n - 0.5]);
  const r = run(pts);
  for (const tol of [1e-2, 1e-3, 1e-4]) {
    const kept = D.thin(r, { tol });
    // A chord within tol of an arc of radius 1 spans about sqrt(8 tol) of it.
    const angle = n / 6000;
    assert.ok(kept.length < 2 * angle / Math.sqrt(8 * tol) + 10, `tol ${tol}: ${kept.length} kept`);
    assert.ok(checkThinned(r, kept, () => 2 * tol) <= 1, `tol ${tol}`);
  }
});

test("a noisy run: turning points keep its extent", () => {
  // A random walk (a fixed seed): every axis's least and greatest value
  // is kept to within the tolerance.
  let s = 12345;
  const rnd = () => { s = (s * 1103515245 + 12345) % 2147483648; return s / 2147483648 - 0.5; };
  const pts = [[0, 0, 0]];
  for (let k = 1; k < 200000; k++) { const p = pts[k - 1]; pts.push([p[0] + rnd() * 0.01, p[1] + rnd() * 0.01, p[2] + rnd() * 0.01]); }
  const r = run(pts), tol = 0.02, kept = D.thin(r, { tol });
  assert.ok(checkThinned(r, kept, () => 2 * tol) <= 1);
  for (let a = 0; a < 3; a++) {
    const range = (ks) => ks.reduce(([lo, hi], k) => [Math.min(lo, pts[k][a]), Math.max(hi, pts[k][a])], [Infinity, -Infinity]);
    const all = range(pts.map((p, k) => k)), mine = range(Array.from(kept));
    assert.ok(all[1] - mine[1] <= tol && mine[0] - all[0] <= tol, `axis ${a}: ${all} against ${mine}`);
  }
  assert.ok(kept.length < pts.length / 10, `${kept.length} kept`);
  // Too many for a budget: null, so that the caller takes a coarser tolerance.
  assert.equal(D.thin(r, { tol: 1e-4, max: 1000 }), null);
});

test("zoomed in: true within the view, coarse far from it", () => {
  // A wavy line of 10^5 positions from x = -50 to 50 and back, seen
  // through a view of x and y in [-1, 1] at 500 pixels a unit (1000 x 1000
  // pixels): across the view, then back outside it along its top edge.
  const n = 100001, pts = [];
  for (let k = 0; k < n; k++) {
    const x = -50 + 200 * k / (n - 1);
    // Back along the top, 260 to 500 pixels away: a zigzag within one
    // band of tolerance, which a tolerance too coarse would flatten.
    const zig = 2 * Math.abs(((x / 0.4) % 1 + 1) % 1 - 0.5);
    pts.push(x <= 50 ? [x, 0.3 * Math.sin(7 * x), 0] : [100 - x, 1.52 + 0.48 * zig, 0]);
  }
  const r = run(pts), px = 500, tol = 0.5 / px;
  const view = { m: [px, 0, 0, 500, 0, -px, 0, 500], w: 1000, h: 1000, px };
  const kept = D.thin(r, { tol, view });
  // Out of the view by d pixels: within d / 2 pixels of the path.
  const outside = (k) => Math.max(0, Math.abs(pts[k][0]) - 1, Math.abs(pts[k][1]) - 1) * px;
  assert.ok(checkThinned(r, kept, (k) => Math.max(2 * tol, outside(k) / 2 / px)) <= 1);
  const all = D.thin(r, { tol });
  assert.ok(kept.length < all.length / 5, `${kept.length} kept, ${all.length} without the view`);
  // In slices it is the same.
  const t = new D.Thinner(r, { tol, view });
  for (let k = 0; k < n; k += 777) t.run(k, Math.min(n, k + 777));
  assert.deepEqual(t.result(), kept);
});
