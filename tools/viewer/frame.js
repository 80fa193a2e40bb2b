/* The frame around the paths: the axes with their numbers and names, the
 * grid, and the marks (start, end, the playback's marker) with their names.
 * Grid and axes are drawn on a canvas under the paths (PoleScene's
 * transparent canvas), so that neither hides them; names, numbers and
 * marks are HTML over them.
 *
 *   const f = PoleFrame.create(backdrop, labelBox)    a canvas, a box for the labels
 *   f.setBox(ax)              the run's axes (PoleTrajectory.axes); null: none
 *   f.setMarks(start, end)    the first and last finite positions, in the box's frame
 *   f.margins(view, width, height) -> { left, right, top, bottom }
 *                             the plot area's margins, for the camera's fit
 *   f.draw(camera, view, width, height, dpr, L)    everything, for this view
 *   f.setMarker(p)            the marker at p (the box's frame), or none (null)
 *   f.picture(g, scale, labels, oy)   the frame (labels false) or the labels
 *                             and marks (true) as shown, in colours for a white
 *                             picture, onto a 2D context, oy CSS pixels down
 *   f.gridText(L)             what the side bar says of the grid
 *   f.counts() -> { X: [names shown, numbers shown], Y: ..., Z: ... }
 *
 * In the projections (XY, XZ, YZ) the axes are rulers along the plot
 * area's left and bottom edges, numbered over what the view shows, the
 * grid across the area at their numbers; in 3D they lie along three edges
 * of the box (X along the front bottom edge, Y along the bottom edge on the
 * right, Z up the front left edge), the grid on the box's low face across
 * the axis of least extent. Zoomed in, an axis numbers the part of its
 * edge in view, or, with no edge in view, runs through the view's middle.
 * Every axis seen at some length carries its name and at least three
 * numbers, as many as fit without overlapping. Labels never overlap and
 * are never cut off: one that would is left out. */
const PoleFrame = (function () {
  "use strict";
  const T = PoleTrajectory, AXIS = "XYZ";
  const FONT = "px DejaVu Sans, \"Liberation Sans\", Arial, sans-serif";
  const STYLE = {      // font, height of a label, colour on the screen and in a picture
    tick: { font: "12" + FONT, h: 16, colour: "#c8c9d2", dark: "#333333" },
    axis: { font: "600 15" + FONT, h: 20, colour: "#f0f0f4", dark: "#111111" },
    mark: { font: "600 13" + FONT, h: 18, colour: null, dark: null, pad: 6 }
  };
  const LINE = { grid: ["#2c2e38", "#d4d6de", 1], axis: ["#b8bac4", "#50525c", 1.25], tick: ["#b8bac4", "#50525c", 1] };
  const BACKGROUND = "#15161b";
  const EDGE_GAP = 3;       // pixels a label keeps from the view's edges
  const TICK = 5;           // pixels of a tick mark on a ruler
  const MARKS = { start: ["#2ee66b", 13, "#12863a"], end: ["#ff3b3b", 13, "#c0271e"], marker: ["#ffffff", 11, "#111111"] };

  function create(backdrop, labelBox) {
    let ax = null, low = null, high = null, flat = 2, ga = 0, gb = 1;
    const ctx = backdrop.getContext("2d");
    let pool = [], lines = [], placed = [], shownCounts = {}, grid = null, ends = null;
    const dots = {}, dotAt = {};
    let W = 1, H = 1;

    function measure(text, style) {
      ctx.font = STYLE[style].font;
      return Math.ceil(ctx.measureText(text).width) + (STYLE[style].pad || 0);
    }

    function setBox(a) {
      ax = a;
      if (!ax) { low = high = null; return; }
      low = [0, 1, 2].map(function (k) { return T.normalise(ax, k, ax.lo[k]); });
      high = [0, 1, 2].map(function (k) { return T.normalise(ax, k, ax.hi[k]); });
      const ext = [0, 1, 2].map(function (k) { return ax.box[k][1] - ax.box[k][0]; });
      flat = 2;
      for (let k = 0; k < 3; k++) if (ext[k] < ext[flat]) flat = k;
      ga = (flat + 1) % 3; gb = (flat + 2) % 3;
    }

    // The ticks over [v0, v1] (the file's units) along a line lengthPx
    // long: as many as fit, at least three. { step, list: [{ t, v, text }] }
    // With step given, the ticks of that step, if they are three or more.
    // { step, list, spacing, fits, rows, offset }: fits, whether the numbers
    // keep apart in a row; rows, 2 where they do only every other one.
    function ticksOver(v0, v1, lengthPx, extent, step) {
      if (!(v1 > v0)) return null;
      let half = T.halfWidth(v0, v1), crowded = null;
      // From ten intervals over the range down to two: the first step
      // whose numbers (three at least) keep apart; else, numbers in two
      // rows at the step of four intervals.
      for (let want = 10; want >= 2; want--) {
        const st = step || T.niceStep(half / (want / 2));
        const t0 = Math.ceil(v0 / st), t1 = Math.floor(v1 / st);
        if (!(t1 - t0 >= 2) || t1 - t0 > 400) { if (step) return null; continue; }
        const off = offsetOf(st, v0, v1), shift = off ? Math.round(off / st) : 0, list = [];
        for (let t = t0; t <= t1; t++) list.push({ t: t, v: T.tickValue(st, t), text: T.tickLabel(st, t - shift) });
        const spacing = lengthPx * (st / 2) / half;
        let widest = 0;
        list.forEach(function (k) { widest = Math.max(widest, extent(k.text)); });
        const tk = { step: st, list: list, spacing: spacing, fits: spacing >= widest + 8, rows: 1, offset: off };
        if (tk.fits || step) return tk;
        if (want >= 4 || !crowded) { crowded = tk; tk.rows = 2; }
      }
      return crowded;
    }
    // Numbers that would spell out many digits that do not change across
    // the view (a run far from the origin for its size: 1000000.0005) are
    // given less a round number, the offset, which the axis's name says
    // ("X − 1000000"): what changes, in the file's units. 0 for none.
    //   offsetOf(0.0005, 999999.999, 1000000.001) = 1000000
    function offsetOf(step, v0, v1) {
      const far = Math.max(Math.abs(v0), Math.abs(v1));
      if (!(far >= 1e4 * step && far < 1e15 * step)) return 0;
      const unit = Number("1e" + Math.ceil(Math.log10(4 * T.halfWidth(v0, v1))));
      // The nearest double to a whole number of units, from its spelling.
      const off = Number(Math.round(T.middle(v0, v1) / unit) + "e" + Math.ceil(Math.log10(4 * T.halfWidth(v0, v1))));
      return isFinite(off) && isFinite(unit) ? off : 0;
    }
    function axisName(a, tk) {
      const off = tk && tk.offset;
      return AXIS[a] + (off ? (off > 0 ? " \u2212 " : " + ") + T.short(Math.abs(off)) : "");
    }

    function denormalise(a, n) { return T.denormalise(ax, a, n); }

    // ---- The projections: rulers on the plot area's edges.
    const VIEW_AXES = { xy: [0, 1], xz: [0, 2], yz: [1, 2] };
    function margins(view, width, height) {
      if (!ax) return { left: 0, right: 0, top: 0, bottom: 0 };
      const small = Math.min(width, height) < 420;
      const widestOf = function (a, px) {
        let tk = ticksOver(ax.lo[a], ax.hi[a], px, function () { return 0; }), w = 0;
        if (tk) tk.list.forEach(function (k) { w = Math.max(w, measure(k.text, "tick")); });
        return { w: w, name: measure(axisName(a, tk), "axis") };
      };
      if (view === "3d") {
        // The box's labels stand out from it: Z's numbers and name left,
        // X's and Y's below, Y's numbers right; above, only the box's top.
        const clamp = function (v, lo, hi) { return Math.round(Math.min(hi, Math.max(lo, v))); };
        const z = widestOf(2, height / 3), y = widestOf(1, width / 3);
        return { left: clamp(z.w + z.name + 26, 40, width / 3), right: clamp(0.8 * y.w + 14, 30, width / 4),
          top: clamp(0.05 * height, 16, 40), bottom: clamp(0.12 * height, 56, 80) };
      }
      // Room for the vertical ruler's numbers: the widest over the box,
      // and two digits more for those a zoom brings; below, for one row of
      // the horizontal ruler's numbers, or two where they do not fit in one.
      let va = VIEW_AXES[view], v = va[1], h = va[0], widest = 0;
      const tk = ticksOver(ax.lo[v], ax.hi[v], height, function () { return 0; });
      if (tk) tk.list.forEach(function (k) { widest = Math.max(widest, measure(k.text, "tick")); });
      widest += measure("00", "tick");
      const nameW = measure(AXIS[v], "axis"), left = Math.min(Math.round(width / 3), widest + TICK + 8 + nameW + 10);
      const right = small ? 22 : 30;
      const th = ticksOver(ax.lo[h], ax.hi[h], width - left - right, function (s) { return measure(s, "tick"); });
      const rows = th ? th.rows : 1;
      return { left: left, right: right, top: 14 + (tk && tk.offset ? STYLE.axis.h : 0),
        bottom: rows * STYLE.tick.h + TICK + 6 + STYLE.axis.h + 6 };
    }

    function line(kind, x0, y0, x1, y1) { lines.push({ kind: kind, x0: x0, y0: y0, x1: x1, y1: y1 }); }

    function rulers(cam, view, m, labels) {
      const va = VIEW_AXES[view], h = va[0], v = va[1];
      const left = m.left, right = W - m.right, top = m.top, bottom = H - m.bottom;
      // What the plot area shows along each axis, in the file's units.
      const p0 = cam.fromScreen(left, bottom), p1 = cam.fromScreen(right, top);
      const rangeH = [denormalise(h, p0[h]), denormalise(h, p1[h])], rangeV = [denormalise(v, p0[v]), denormalise(v, p1[v])];
      const xOf = function (val) { return left + (T.normalise(ax, h, val) - p0[h]) / (p1[h] - p0[h]) * (right - left); };
      const yOf = function (val) { return bottom - (T.normalise(ax, v, val) - p0[v]) / (p1[v] - p0[v]) * (bottom - top); };
      const wide = function (s) { return measure(s, "tick"); }, high = function () { return STYLE.tick.h; };
      let th = ticksOver(rangeH[0], rangeH[1], right - left, wide), tv = ticksOver(rangeV[0], rangeV[1], bottom - top, high);
      // One step on both, for square cells (one scale on all axes), when
      // the coarser step still gives both four numbers that fit.
      if (th && tv && th.step !== tv.step) {
        const both = Math.max(th.step, tv.step);
        const h2 = ticksOver(rangeH[0], rangeH[1], right - left, wide, both), v2 = ticksOver(rangeV[0], rangeV[1], bottom - top, high, both);
        if (h2 && v2 && h2.fits && v2.fits && h2.list.length >= 4 && v2.list.length >= 4) { th = h2; tv = v2; }
      }
      line("axis", left, bottom, right, bottom);
      line("axis", left, bottom, left, top);
      grid = { steps: [th && th.step, tv && tv.step], axes: [h, v], plane: true };
      if (th) th.list.forEach(function (k, i) {
        const x = xOf(k.v);
        line("grid", x, top, x, bottom);
        line("tick", x, bottom, x, bottom + TICK);
        // Numbers too wide for their spacing take two rows.
        const row = th.rows > 1 && i % 2 ? STYLE.tick.h : 0;
        labels.push({ text: k.text, style: "tick", x: x, y: bottom + TICK + 2 + STYLE.tick.h / 2 + row, prio: 3, axis: h });
      });
      if (tv) tv.list.forEach(function (k) {
        const y = yOf(k.v), w = measure(k.text, "tick");
        line("grid", left, y, right, y);
        line("tick", left - TICK, y, left, y);
        labels.push({ text: k.text, style: "tick", x: left - TICK - 3 - w / 2, y: y, prio: 3, axis: v });
      });
      const nh = axisName(h, th), nv = axisName(v, tv), wv = measure(nv, "axis");
      labels.push({ text: nh, style: "axis", x: (left + right) / 2, y: H - 6 - STYLE.axis.h / 2, prio: 1, axis: h });
      // The vertical axis's name left of its numbers, or, when an offset
      // makes it long, above them.
      labels.push({ text: nv, style: "axis", x: 6 + wv / 2 + 2, y: (top + bottom) / 2, prio: 1, axis: v,
        alt: [[Math.max(6 + wv / 2, left - wv / 2), top + STYLE.axis.h / 2 + 2]] });
    }

    // ---- 3D: axes along the box's edges.
    // The point of axis a's line at coordinate u: the line through the
    // others' values at.
    function onLine(a, at, u) { const p = at.slice(); p[a] = u; return p; }
    // Where the segment s0-s1 (screen) lies within the rectangle: [t0, t1]
    // of its length, or null (Liang-Barsky).
    function clip(s0, s1, r) {
      let t0 = 0, t1 = 1, dx = s1[0] - s0[0], dy = s1[1] - s0[1];
      const p = [-dx, dx, -dy, dy], q = [s0[0] - r[0], r[2] - s0[0], s0[1] - r[1], r[3] - s0[1]];
      for (let i = 0; i < 4; i++) {
        if (p[i] === 0) { if (q[i] < 0) return null; continue; }
        const t = q[i] / p[i];
        if (p[i] < 0) t0 = Math.max(t0, t); else t1 = Math.min(t1, t);
      }
      return t1 > t0 ? [t0, t1] : null;
    }

    function axes3d(cam, m, labels) {
      const centre = cam.toScreen([0, 0, 0]);
      // Where an axis may run: far enough in from the edges for its
      // numbers, which stand out from it by up to their width.
      const inner = [Math.min(44, 0.15 * W), Math.min(28, 0.12 * H), W - Math.min(44, 0.15 * W), H - Math.min(28, 0.12 * H)];
      const DEFAULT = [[null, low[1], low[2]], [high[0], null, low[2]], [low[0], low[1], null]];
      // The view's middle, on the box: where an axis runs when no edge of
      // it is in view.
      const mid = cam.fromScreen((m.left + W - m.right) / 2, (m.top + H - m.bottom) / 2);
      for (let k = 0; k < 3; k++) mid[k] = Math.min(high[k], Math.max(low[k], mid[k]));
      const steps = [null, null, null];
      for (let a = 0; a < 3; a++) {
        const b = (a + 1) % 3, c = (a + 2) % 3, cands = [DEFAULT[a]];
        [[low[b], low[c]], [low[b], high[c]], [high[b], low[c]], [high[b], high[c]]].forEach(function (bc) {
          const p = [0, 0, 0]; p[b] = bc[0]; p[c] = bc[1];
          if (p[b] !== DEFAULT[a][b] || p[c] !== DEFAULT[a][c]) cands.push(p);
        });
        cands.push(mid);
        const s0 = cam.toScreen(onLine(a, DEFAULT[a], low[a])), s1 = cam.toScreen(onLine(a, DEFAULT[a], high[a]));
        const full = Math.hypot(s1[0] - s0[0], s1[1] - s0[1]);
        // An axis seen end-on says nothing.
        if (full < 40 && cam.zoom() <= 1.001) continue;
        let best = null;
        for (let i = 0; i < cands.length; i++) {
          const q0 = cam.toScreen(onLine(a, cands[i], low[a])), q1 = cam.toScreen(onLine(a, cands[i], high[a]));
          const len = Math.hypot(q1[0] - q0[0], q1[1] - q0[1]);
          if (len < 40) continue;
          const tt = clip(q0, q1, inner);
          if (!tt) continue;
          const vis = len * (tt[1] - tt[0]);
          // The usual edge while most of it shows; else the edge that
          // shows most; the middle only when no edge shows enough.
          const score = i === 0 && tt[1] - tt[0] > 0.6 ? Infinity : i === cands.length - 1 ? Math.min(vis, 120) : vis;
          if (!best || score > best.score) best = { at: cands[i], s0: q0, s1: q1, tt: tt, len: len, score: score, vis: vis };
        }
        if (!best || best.vis < 40) continue;
        const u0 = low[a] + (high[a] - low[a]) * best.tt[0], u1 = low[a] + (high[a] - low[a]) * best.tt[1];
        const dx = (best.s1[0] - best.s0[0]) / best.len, dy = (best.s1[1] - best.s0[1]) / best.len;
        // The normal to the axis on the screen that points away from the box.
        let nx = -dy, ny = dx;
        const mx = (best.s0[0] + best.s1[0]) / 2 - centre[0], my = (best.s0[1] + best.s1[1]) / 2 - centre[1];
        if (best.at === mid || Math.abs(nx * mx + ny * my) < 1) { if (ny < 0 || (ny === 0 && nx > 0)) { nx = -nx; ny = -ny; } }
        else if (nx * mx + ny * my < 0) { nx = -nx; ny = -ny; }
        line("axis", best.s0[0], best.s0[1], best.s1[0], best.s1[1]);
        const extent = function (s) { return Math.abs(dx) * measure(s, "tick") + Math.abs(dy) * STYLE.tick.h; };
        const tk = ticksOver(denormalise(a, u0), denormalise(a, u1), best.vis, extent);
        if (!tk) continue;
        steps[a] = tk.step;
        const along = function (v) { return cam.toScreen(onLine(a, best.at, T.normalise(ax, a, v))); };
        let across = 0;
        tk.list.forEach(function (k, i) {
          const p = along(k.v), w = measure(k.text, "tick"), hh = STYLE.tick.h;
          const off = 7 + (Math.abs(nx) * w + Math.abs(ny) * hh) / 2 + (tk.rows > 1 && i % 2 ? Math.abs(nx) * w + Math.abs(ny) * hh + 2 : 0);
          across = Math.max(across, off + (Math.abs(nx) * w + Math.abs(ny) * hh) / 2);
          line("tick", p[0], p[1], p[0] + nx * 4, p[1] + ny * 4);
          // Further out if that is taken (at a corner, by the number of the
          // axis that ends there).
          const off2 = off + Math.abs(nx) * w + Math.abs(ny) * hh + 3;
          labels.push({ text: k.text, style: "tick", x: p[0] + nx * off, y: p[1] + ny * off, prio: i === 0 || i === tk.list.length - 1 ? 3 : 4, axis: a,
            alt: [[p[0] + nx * off2, p[1] + ny * off2]] });
        });
        const name = axisName(a, tk);
        const pm = cam.toScreen(onLine(a, best.at, (u0 + u1) / 2)), nw = measure(name, "axis"), nh = STYLE.axis.h;
        const far = across + 4 + (Math.abs(nx) * nw + Math.abs(ny) * nh) / 2;
        // Beyond the numbers at the middle, or a quarter from either end;
        // else nearer; else past either end.
        const pe = cam.toScreen(onLine(a, best.at, u1)), ps = cam.toScreen(onLine(a, best.at, u0));
        const past = (Math.abs(dx) * nw + Math.abs(dy) * nh) / 2 + 10;
        const quarter = function (f, o) {
          const q = cam.toScreen(onLine(a, best.at, u0 + f * (u1 - u0)));
          return [q[0] + nx * o, q[1] + ny * o];
        };
        labels.push({ text: name, style: "axis", x: pm[0] + nx * far, y: pm[1] + ny * far, prio: 1, axis: a,
          alt: [quarter(0.25, far), quarter(0.75, far), [pm[0] + nx * (far - across + 2), pm[1] + ny * (far - across + 2)],
            [pe[0] + dx * past, pe[1] + dy * past], [ps[0] - dx * past, ps[1] - dy * past]] });
      }
      // The grid on the low face across the flat axis, at the numbers of
      // the face's two axes, where the face is in view.
      grid = { steps: [steps[ga] || steps[gb], steps[gb] || steps[ga]], axes: [ga, gb], plane: false };
      const face = function (u, v) { const p = [0, 0, 0]; p[ga] = u; p[gb] = v; p[flat] = low[flat]; return p; };
      const o = cam.toScreen(face(0, 0)), eu = cam.toScreen(face(1, 0)), ev = cam.toScreen(face(0, 1));
      const su = [eu[0] - o[0], eu[1] - o[1]], sv = [ev[0] - o[0], ev[1] - o[1]];
      const det = su[0] * sv[1] - su[1] * sv[0];
      if (Math.abs(det) < 1e-3 * Math.hypot(su[0], su[1]) * Math.hypot(sv[0], sv[1])) return;
      // The view's corners on the face's plane: the part of the face in view.
      const us = [], vs = [];
      [[0, 0], [W, 0], [0, H], [W, H]].forEach(function (s) {
        const x = s[0] - o[0], y = s[1] - o[1];
        us.push((x * sv[1] - y * sv[0]) / det); vs.push((su[0] * y - su[1] * x) / det);
      });
      const range = function (list, a) { return [Math.max(low[a], Math.min.apply(null, list)), Math.min(high[a], Math.max.apply(null, list))]; };
      const ru = range(us, ga), rv = range(vs, gb);
      [[ga, ru, grid.steps[0], gb], [gb, rv, grid.steps[1], ga]].forEach(function (g) {
        const a = g[0], r = g[1], step = g[2], other = g[3];
        if (!step || !(r[1] > r[0])) return;
        const v0 = denormalise(a, r[0]), v1 = denormalise(a, r[1]);
        const t0 = Math.ceil(v0 / step), t1 = Math.floor(v1 / step);
        if (t1 - t0 > 400) return;
        for (let t = t0; t <= t1; t++) {
          const u = T.normalise(ax, a, T.tickValue(step, t));
          const p0 = [0, 0, 0], p1 = [0, 0, 0];
          p0[a] = p1[a] = u; p0[other] = low[other]; p1[other] = high[other]; p0[flat] = p1[flat] = low[flat];
          const s0 = cam.toScreen(p0), s1 = cam.toScreen(p1);
          line("grid", s0[0], s0[1], s1[0], s1[1]);
        }
      });
    }

    // ---- Labels: placed in the order of their kind and priority (the
    // numbers, the axes' names, the marks' names); one that would overlap
    // one placed, or leave the view, is left out.
    function place(labels) {
      // Each label's box at the first of its spots that is free, in order.
      // A label that finds none may move the one label in its way to
      // another spot of that one's, if that one is free.
      function boxOf(l, x, y) {
        const w = l.w || (l.w = measure(l.text, l.style)), h = STYLE[l.style].h;
        return [x - w / 2 - 2, y - h / 2 - 1, x + w / 2 + 2, y + h / 2 + 1];
      }
      function inside(c) { return c[0] >= EDGE_GAP && c[2] <= W - EDGE_GAP && c[1] >= EDGE_GAP && c[3] <= H - EDGE_GAP; }
      function meets(c, q) { return c[0] < q[2] && q[0] < c[2] && c[1] < q[3] && q[1] < c[3]; }
      function arrange(order) {
        const out = [];
        const free = function (c, but) { return inside(c) && !out.some(function (o) { return o !== but && meets(c, o.c); }); };
        order.forEach(function (l) {
          const spots = [[l.x, l.y]].concat(l.alt || []);
          for (let j = 0; j < spots.length; j++) {
            const c = boxOf(l, spots[j][0], spots[j][1]);
            if (free(c)) { out.push({ l: l, x: spots[j][0], y: spots[j][1], c: c }); return; }
          }
          const c0 = boxOf(l, l.x, l.y);
          if (!inside(c0)) return;
          const blocking = out.filter(function (o) { return meets(c0, o.c); });
          if (blocking.length !== 1) return;
          const b = blocking[0], others = [[b.l.x, b.l.y]].concat(b.l.alt || []);
          for (let k = 0; k < others.length; k++) {
            const cb = boxOf(b.l, others[k][0], others[k][1]);
            if (!meets(cb, c0) && free(cb, b)) {
              b.x = others[k][0]; b.y = others[k][1]; b.c = cb;
              out.push({ l: l, x: l.x, y: l.y, c: c0 });
              return;
            }
          }
        });
        return out;
      }
      const byPrio = function (p, q) { return p.prio - q.prio; };
      const names = labels.filter(function (l) { return l.style === "axis"; }).sort(byPrio);
      const numbers = labels.filter(function (l) { return l.style === "tick"; }).sort(byPrio);
      const marks = labels.filter(function (l) { return l.style === "mark"; }).sort(byPrio);
      // The numbers first, the names where they find room among them; a
      // name that finds none goes first, before the numbers.
      let got = arrange(numbers.concat(names, marks));
      if (got.filter(function (g) { return g.l.style === "axis"; }).length < names.length) got = arrange(names.concat(numbers, marks));
      let used = 0;
      shownCounts = { X: [0, 0], Y: [0, 0], Z: [0, 0] };
      placed = [];
      got.forEach(function (g) {
        const l = g.l, x = g.x, y = g.y, w = l.w, h = STYLE[l.style].h;
        const e = pool[used] || (pool[used] = labelBox.appendChild(document.createElement("div")));
        used++;
        const cls = "lab " + (l.style === "tick" ? "" : l.style);
        if (e.className !== cls) e.className = cls;
        if (e.textContent !== l.text) e.textContent = l.text;
        e.style.color = l.colour || "";
        e.style.display = "";
        e.style.transform = "translate(" + (x - w / 2).toFixed(1) + "px," + (y - h / 2).toFixed(1) + "px)";
        placed.push({ text: l.text, style: l.style, x: x, y: y, colour: l.colour, dark: l.dark });
        if (l.axis >= 0) shownCounts[AXIS[l.axis]][l.style === "axis" ? 0 : 1]++;
      });
      for (let k = used; k < pool.length; k++) pool[k].style.display = "none";
    }

    // ---- Marks: HTML discs at their points, hidden outside the view.
    // Under the labels, the marker over start and end.
    ["start", "end", "marker"].forEach(function (name) {
      const e = labelBox.appendChild(document.createElement("div"));
      e.className = "mark-dot " + name;
      e.style.display = "none";
      dots[name] = e;
    });
    function dot(name) { return dots[name]; }
    function showDot(name, p, cam) {
      const e = dot(name), size = MARKS[name][1];
      dotAt[name] = null;
      if (!p) { e.style.display = "none"; return; }
      const s = cam.toScreen(p);
      if (!(s[0] >= 0 && s[0] <= W && s[1] >= 0 && s[1] <= H)) { e.style.display = "none"; return; }
      dotAt[name] = s;
      e.style.display = "";
      e.style.transform = "translate(" + (s[0] - size / 2).toFixed(1) + "px," + (s[1] - size / 2).toFixed(1) + "px)";
    }

    let lastCam = null, marker = null;
    function draw(cam, view, width, height, dpr, L) {
      W = width; H = height; lastCam = cam;
      labelBox.style.width = W + "px"; labelBox.style.height = H + "px";
      backdrop.style.width = W + "px"; backdrop.style.height = H + "px";
      const bw = Math.max(1, Math.round(W * dpr)), bh = Math.max(1, Math.round(H * dpr));
      if (backdrop.width !== bw || backdrop.height !== bh) { backdrop.width = bw; backdrop.height = bh; }
      lines = [];
      const labels = [];
      if (ax) {
        const m = margins(view, W, H);
        if (view === "3d") axes3d(cam, m, labels); else rulers(cam, view, m, labels);
        if (ends) {
          ["start", "end"].forEach(function (name) {
            const p = ends[name];
            if (!p) return;
            const s = cam.toScreen(p), w = measure(L[name], "mark"), h = STYLE.mark.h, dy = 9 + h / 2, dx = 10 + w / 2;
            labels.push({ text: L[name], style: "mark", x: s[0], y: s[1] - dy, w: w, prio: 5, axis: -1, colour: MARKS[name][0],
              dark: MARKS[name][2], alt: [[s[0], s[1] + dy], [s[0] + dx, s[1]], [s[0] - dx, s[1]]] });
          });
        }
      }
      paint(ctx, dpr, false);
      place(labels);
      if (ends) { showDot("start", ends.start, cam); showDot("end", ends.end, cam); }
      else { showDot("start", null, cam); showDot("end", null, cam); }
      showDot("marker", marker, cam);
    }

    function paint(g, scale, light, oy) {
      g.setTransform(scale, 0, 0, scale, 0, (oy || 0) * scale);
      g.fillStyle = light ? "#ffffff" : BACKGROUND;
      g.fillRect(0, 0, W, H);
      ["grid", "axis", "tick"].forEach(function (kind) {
        g.strokeStyle = LINE[kind][light ? 1 : 0]; g.lineWidth = LINE[kind][2];
        g.beginPath();
        lines.forEach(function (l) {
          if (l.kind !== kind) return;
          // Whole pixels plus a half for a sharp one-pixel line.
          const snap = function (v) { return Math.round(v * scale) / scale + 0.5 / scale; };
          const hv = l.x0 === l.x1 || l.y0 === l.y1;
          g.moveTo(hv ? snap(l.x0) : l.x0, hv ? snap(l.y0) : l.y0);
          g.lineTo(hv ? snap(l.x1) : l.x1, hv ? snap(l.y1) : l.y1);
        });
        g.stroke();
      });
    }

    function picture(g, scale, labelsOnly, oy) {
      if (!labelsOnly) { paint(g, scale, true, oy); return; }
      g.setTransform(scale, 0, 0, scale, 0, (oy || 0) * scale);
      g.textAlign = "center"; g.textBaseline = "middle";
      ["start", "end", "marker"].forEach(function (name) {
        const s = dotAt[name];
        if (!s) return;
        g.fillStyle = MARKS[name][2];
        g.beginPath(); g.arc(s[0], s[1], MARKS[name][1] / 2, 0, 2 * Math.PI); g.fill();
      });
      placed.forEach(function (l) {
        g.font = STYLE[l.style].font;
        g.fillStyle = l.dark || STYLE[l.style].dark;
        g.fillText(l.text, l.x, l.y);
      });
    }

    function gridText(L) {
      if (!grid || !grid.steps[0]) return "";
      const s = grid.steps, square = s[0] === s[1] ? T.tickLabel(s[0], 1) : T.tickLabel(s[0], 1) + " × " + T.tickLabel(s[1], 1);
      if (grid.plane) return L.gridPlane(square);
      return L.grid(AXIS[ga] + AXIS[gb], AXIS[flat], T.tickLabel(ax.tick, ax.box[flat][0]), square);
    }

    return {
      setBox: setBox,
      setMarks: function (start, end) { ends = start ? { start: start, end: end } : null; },
      margins: margins, draw: draw, picture: picture, gridText: gridText,
      setMarker: function (p) { marker = p; if (lastCam) showDot("marker", p, lastCam); },
      counts: function () { return shownCounts; },
      clear: function () {
        ax = null; ends = null; marker = null; lines = []; placed = []; grid = null;
        pool.forEach(function (e) { e.style.display = "none"; });
        Object.keys(dots).forEach(function (k) { dots[k].style.display = "none"; dotAt[k] = null; });
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.fillStyle = BACKGROUND; ctx.fillRect(0, 0, backdrop.width, backdrop.height);
      }
    };
  }

  return { create: create, AXIS: AXIS };
})();
