/* The chart of |Δr| per step under the view, over every step of the run,
 * with the marker's step.
 *
 *   const c = PoleChart.create(canvas, mark, onPick)
 *       canvas to draw on, mark an element laid over it (the marker's line);
 *       onPick(k): a click or drag chose position k
 *   c.setRuns(main, ref)     { bins: PoleTrajectory.StepBins, n } each (ref may be
 *                            null); ref also { ratio }: its step over main's, so
 *                            that its steps stand at the same times as main's
 *   c.draw(L)                the whole chart, in L's words (texts.js)
 *   c.mark(at)               the marker at position at
 *
 * The values' range, not from zero: the steady gain of an explicit scheme
 * is a small change on a large value. The chart is drawn once for a run, a
 * size or a language; the marker is an element moved over it. */
const PoleChart = (function () {
  "use strict";
  const T = PoleTrajectory;

  // For each pixel column the least and the greatest finite value, and
  // whether a step that is not finite falls there (the line breaks); with
  // fewer steps than columns most columns hold none. Step k of the run
  // stands at column place(k) (0 to 1 over the chart).
  function series(bins, cols, place) {
    const lo = new Float64Array(cols).fill(NaN), hi = new Float64Array(cols).fill(NaN), gap = new Uint8Array(cols);
    for (let i = 0; i < bins.count; i++) {
      const f = place(i * bins.per);
      if (!(f >= -1e-9 && f <= 1 + 1e-9)) continue;
      const c = Math.min(cols - 1, Math.max(0, Math.floor(f * (cols - 1) + 0.5)));
      if (bins.gap[i]) gap[c] = 1;
      const a = bins.lo[i], b = bins.hi[i];
      if (a !== a) continue;
      if (!(a >= lo[c])) lo[c] = a;
      if (!(b <= hi[c])) hi[c] = b;
    }
    return { lo: lo, hi: hi, gap: gap };
  }

  function create(canvas, markEl, onPick) {
    let main = null, ref = null, geom = null, at = 0;

    function draw(L) {
      const w = canvas.clientWidth, h = canvas.clientHeight, r = window.devicePixelRatio || 1;
      canvas.width = Math.max(1, Math.round(w * r)); canvas.height = Math.max(1, Math.round(h * r));
      const g = canvas.getContext("2d");
      g.setTransform(r, 0, 0, r, 0, 0);
      g.fillStyle = "#15161b"; g.fillRect(0, 0, w, h);
      geom = null;
      markEl.style.display = "none";
      if (!main || main.n < 2) return;
      const right = 12, top = 20, bottom = 20, ph = Math.max(10, h - top - bottom);
      const runs = [main].concat(ref ? [ref] : []);
      // A range under a ten-thousandth of the value (a constant speed, seen
      // through the file's rounding) is shown as that ten-thousandth.
      let ymin = Infinity, ymax = -Infinity;
      runs.forEach(function (run) { ymin = Math.min(ymin, run.bins.min); ymax = Math.max(ymax, run.bins.max); });
      if (!(ymax >= ymin)) { ymin = 0; ymax = 1; }
      const mag = Math.max(Math.abs(ymin), Math.abs(ymax));
      if (ymax / 2 - ymin / 2 < 0.5e-4 * mag) {
        const mid = T.middle(ymin, ymax), halfw = 0.5e-4 * mag;
        ymin = mid - halfw; ymax = mid + halfw;
      }
      if (!(ymax > ymin)) { const pad = mag > 0 ? Math.max(mag / 10, Number.MIN_VALUE) : 1; ymin -= pad; ymax += pad; }
      const ytick = T.niceStep((ymax / 2 - ymin / 2) / 1.5);
      let kb = Math.floor(ymin / ytick), kt = Math.ceil(ymax / ytick);
      if (kt <= kb) kt = kb + 1;
      const ybot = T.tickValue(ytick, kb), ytop = T.tickValue(ytick, kt);
      g.font = "12px DejaVu Sans, Arial, sans-serif"; g.textBaseline = "middle";
      // The plot starts right of the widest label.
      let left = 24;
      for (let q = kb; q <= kt && q - kb < 20; q++) left = Math.max(left, g.measureText(T.tickLabel(ytick, q)).width + 12);
      left = Math.ceil(left);
      const pw = Math.max(10, w - left - right), steps = main.n - 1;
      const placeMain = function (k) { return steps > 1 ? k / (steps - 1) : 0; };
      // The reference's step k ends at the time of main's step
      // (k + 1) ratio - 1.
      const placeRef = function (k) { return steps > 1 ? ((k + 1) * ref.ratio - 1) / (steps - 1) : 0; };
      const lines = runs.map(function (run, i) { return series(run.bins, Math.round(pw), i ? placeRef : placeMain); });
      canvas.setAttribute("data-left", left);
      g.fillStyle = "#c8c9d2"; g.textAlign = "left";
      g.fillText(L.chart + (ref ? "  ·  " + L.chartRef : ""), left, 9, w - left - right);
      // Differences of values near the largest double overflow: halved
      // there, and only there (halving loses the least subnormals).
      const Y = isFinite(ytop - ybot) ? function (v) { return top + ph - (v - ybot) / (ytop - ybot) * ph; }
        : function (v) { return top + ph - (v / 2 - ybot / 2) / (ytop / 2 - ybot / 2) * ph; };
      g.strokeStyle = "#2c2e38"; g.lineWidth = 1;
      g.textAlign = "right";
      // Labels at least 14 pixels apart (the steps a subnormal allows are
      // coarser than the ticks).
      for (let k = kb, lastY = Infinity; k <= kt && k - kb < 20; k++) {
        const y = Math.round(Y(T.tickValue(ytick, k))) + 0.5;
        if (!(lastY - y >= 14)) continue;
        lastY = y;
        g.beginPath(); g.moveTo(left, y); g.lineTo(left + pw, y); g.stroke();
        g.fillText(T.tickLabel(ytick, k), left - 6, y);
      }
      const n = main.n, xt = T.niceStep((n - 1) / Math.max(2, Math.min(6, pw / 70)));
      g.textAlign = "center"; g.textBaseline = "top";
      for (let s = 0; s <= n; s += xt) {
        const x = left + (Math.max(s, 1) - 1) / Math.max(1, n - 2) * pw;
        if (x > left + pw + 1) break;
        g.fillText(String(Math.max(1, s)), Math.min(Math.max(x, left + 10), left + pw - 10), top + ph + 3);
      }
      lines.forEach(function (sr, i) {
        g.strokeStyle = i === 0 ? "#ffb347" : "#c8c8d0"; g.lineWidth = i === 0 ? 2 : 1.25;
        g.beginPath();
        let on = false;
        for (let c = 0; c < sr.lo.length; c++) {
          if (sr.gap[c]) on = false;
          if (isNaN(sr.lo[c])) continue;
          const x = left + c + 0.5;
          if (!on) g.moveTo(x, Y(sr.lo[c])); else g.lineTo(x, Y(sr.lo[c]));
          g.lineTo(x, Y(sr.hi[c]));
          on = true;
        }
        g.stroke();
      });
      geom = { left: left, pw: pw, top: top, ph: ph };
      markEl.style.top = top + "px"; markEl.style.height = ph + "px";
      mark(at);
    }

    function mark(k) {
      at = k;
      if (!geom || !main) return;
      const j = Math.min(Math.floor(at), main.n - 2);
      markEl.style.display = "";
      markEl.style.transform = "translateX(" + (Math.round(geom.left + j / Math.max(1, main.n - 2) * geom.pw) - 0.75) + "px)";
    }

    function pick(e) {
      if (!geom || !main) return;
      const r = canvas.getBoundingClientRect(), f = (e.clientX - r.left - geom.left) / geom.pw;
      onPick(Math.round(Math.min(Math.max(f, 0), 1) * Math.max(0, main.n - 2)));
    }
    let drag = false;
    canvas.addEventListener("mousedown", function (e) { drag = true; pick(e); });
    window.addEventListener("mousemove", function (e) { if (drag) pick(e); });
    window.addEventListener("mouseup", function () { drag = false; });

    return {
      setRuns: function (m, r) { main = m; ref = r; },
      draw: draw, mark: mark
    };
  }

  return { create: create };
})();
