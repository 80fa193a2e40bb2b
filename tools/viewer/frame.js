/* The box's frame: axes on three edges, chosen so that their labels keep
 * apart in every view (X along the front bottom edge, Y along the bottom
 * edge on the right, Z up the front left edge), the grid on the box's low
 * face across the axis along which the motion has the least extent, and
 * the labels: the ticks, the axis names, start and end.
 *
 *   var f = PoleFrame.create(labelBox)       labels go into labelBox (HTML over the canvas)
 *   var lines = f.build(ax, { start: [x, y, z], end: [x, y, z] }, L)
 *       -> { grid: [x, y, z, ...], axes: [...], flat, ga, gb, low, high }   in the box's frame:
   *          the lines, the axis of least extent and the grid's two, the box's corners
 *   f.place(camera, width, height)           labels to their points (camera: PoleCamera)
 *   f.setTexts(L); f.shown() -> [{ text, x, y, cls, colour }]; f.clear()
 *
 * Labels are placed every frame; one that would overlap a label already
 * placed, or not fit wholly in the view, is hidden: labels never overlap
 * and are never cut off. An axis seen end-on shows no labels. */
var PoleFrame = (function () {
  "use strict";
  var T = PoleTrajectory, AXIS = "XYZ";

  function create(labelBox) {
    var labels = [], s = null, marks = {};

    function label(text, cls, pos, prio, axis, colour) {
      var e = document.createElement("div");
      e.className = "lab " + cls; e.textContent = text;
      if (colour) e.style.color = colour;
      labelBox.appendChild(e);
      var l = { e: e, pos: pos, prio: prio, axis: axis, w: 0, h: 0, shown: false, cls: cls, colour: colour };
      labels.push(l);
      return l;
    }

    function clear() { labels = []; marks = {}; s = null; labelBox.textContent = ""; }

    function build(ax, ends, L) {
      clear();
      var low = [0, 1, 2].map(function (a) { return T.normalise(ax, a, ax.lo[a]); });
      var high = [0, 1, 2].map(function (a) { return T.normalise(ax, a, ax.hi[a]); });
      var EDGE = [[null, low[1], low[2]], [high[0], null, low[2]], [low[0], low[1], null]];
      var onAxis = function (a, v) { var p = EDGE[a].slice(); p[a] = v; return p; };
      var ext = [0, 1, 2].map(function (a) { return ax.box[a][1] - ax.box[a][0]; });
      var flat = 2;
      for (var a = 0; a < 3; a++) if (ext[a] < ext[flat]) flat = a;
      var ga = (flat + 1) % 3, gb = (flat + 2) % 3;
      var tickN = function (a, t) { return T.normalise(ax, a, T.tickValue(ax.tick, t)); };
      var pt = function (a, va, b, vb, c, vc) { var p = [0, 0, 0]; p[a] = va; p[b] = vb; p[c] = vc; return p; };
      var every = function (a) { return Math.max(1, Math.ceil(ext[a] / 40)); };
      var gridPts = [], axisPts = [], t;
      for (t = ax.box[ga][0]; t <= ax.box[ga][1]; t += every(ga))
        gridPts.push.apply(gridPts, pt(ga, tickN(ga, t), gb, low[gb], flat, low[flat]).concat(pt(ga, tickN(ga, t), gb, high[gb], flat, low[flat])));
      for (t = ax.box[gb][0]; t <= ax.box[gb][1]; t += every(gb))
        gridPts.push.apply(gridPts, pt(gb, tickN(gb, t), ga, low[ga], flat, low[flat]).concat(pt(gb, tickN(gb, t), ga, high[ga], flat, low[flat])));
      for (a = 0; a < 3; a++) axisPts.push.apply(axisPts, onAxis(a, low[a]).concat(onAxis(a, high[a])));
      s = { low: low, high: high, onAxis: onAxis };
      for (a = 0; a < 3; a++) {
        var step = every(a);
        for (t = ax.box[a][0]; t <= ax.box[a][1]; t += step) {
          var atEnd = t === ax.box[a][0] || t === ax.box[a][1];
          label(T.tickLabel(ax.tick, t), "", onAxis(a, tickN(a, t)), atEnd ? 3 : 4, a);
        }
        label(AXIS[a], "axis", onAxis(a, (low[a] + high[a]) / 2), 1, a).far = true;
      }
      marks.start = label(L.start, "mark", ends.start, 0, -1, "#2ee66b");
      marks.end = label(L.end, "mark", ends.end, 0, -1, "#ff6b6b");
      labels.sort(function (p, q) { return p.prio - q.prio; });
      return { grid: gridPts, axes: axisPts, flat: flat, ga: ga, gb: gb, low: low, high: high };
    }

    function setTexts(L) {
      if (!marks.start) return;
      marks.start.e.textContent = L.start; marks.end.e.textContent = L.end;
      marks.start.w = marks.end.w = 0;
    }

    function hide(l) { l.e.style.display = "none"; l.shown = false; }

    function place(cam, width, height) {
      if (!s) return;
      labelBox.style.width = width + "px"; labelBox.style.height = height + "px";
      var cs = cam.toScreen([0, 0, 0]), placed = [];
      var axisDir = [0, 1, 2].map(function (a) {
        var s0 = cam.toScreen(s.onAxis(a, s.low[a])), s1 = cam.toScreen(s.onAxis(a, s.high[a]));
        var dx = s1[0] - s0[0], dy = s1[1] - s0[1], len = Math.hypot(dx, dy);
        // The normal to the axis on the screen that points away from the box.
        var nx = -dy / (len || 1), ny = dx / (len || 1);
        var mx = (s0[0] + s1[0]) / 2 - cs[0], my = (s0[1] + s1[1]) / 2 - cs[1];
        if (nx * mx + ny * my < 0) { nx = -nx; ny = -ny; }
        if (Math.abs(nx * mx + ny * my) < 1) { nx = 0; ny = 1; }
        return { len: len, nx: nx, ny: ny };
      });
      labels.forEach(function (l) {
        if (!l.w) { l.w = l.e.offsetWidth; l.h = l.e.offsetHeight; }
        var p = cam.toScreen(l.pos), spots;
        if (l.axis >= 0) {
          var d = axisDir[l.axis];
          if (d.len < 40) { hide(l); return; }
          var off = (l.far ? 30 : 7) + (Math.abs(d.nx) * l.w + Math.abs(d.ny) * l.h) / 2;
          spots = [[p[0] + d.nx * off, p[1] + d.ny * off]];
        } else {
          // Start and end: above the point, else below, right or left of it.
          var dy = 9 + l.h / 2, dx = 10 + l.w / 2;
          spots = [[p[0], p[1] - dy], [p[0], p[1] + dy], [p[0] + dx, p[1]], [p[0] - dx, p[1]]];
        }
        var r = null, x, y;
        for (var j = 0; j < spots.length && !r; j++) {
          x = spots[j][0]; y = spots[j][1];
          var c = [x - l.w / 2 - 2, y - l.h / 2 - 1, x + l.w / 2 + 2, y + l.h / 2 + 1];
          var inside = c[0] >= 0 && c[2] <= width && c[1] >= 0 && c[3] <= height;
          var free = inside && !placed.some(function (q) { return c[0] < q[2] && q[0] < c[2] && c[1] < q[3] && q[1] < c[3]; });
          if (free) r = c;
        }
        if (!r) { hide(l); return; }
        placed.push(r);
        l.x = x; l.y = y; l.shown = true;
        l.e.style.display = "";
        l.e.style.transform = "translate(" + (x - l.w / 2).toFixed(1) + "px," + (y - l.h / 2).toFixed(1) + "px)";
      });
    }

    function shown() {
      return labels.filter(function (l) { return l.shown; }).map(function (l) {
        return { text: l.e.textContent, x: l.x, y: l.y, cls: l.cls, colour: l.colour };
      });
    }

    return { build: build, place: place, setTexts: setTexts, shown: shown, clear: clear };
  }

  return { create: create, AXIS: AXIS };
})();
