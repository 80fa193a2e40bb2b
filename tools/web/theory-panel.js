/* The page's panel that sets a run against the theory (PoleTheory), shown
 * as soon as a run has ended, in the page's language.
 *
 *   const panel = PoleTheoryPanel.create(section)
 *       section: an element of the page, hidden until a run is shown
 *   panel.runEnded({ typed, answers, zapis, status })
 *       typed: the answers were typed one at a time (a line each) rather
 *       than the program's whole input; answers: their text; zapis: the
 *       bytes of Zapis.txt; status: the program's exit status. A run that
 *       did not end with status 0 and a whole trajectory shows nothing.
 *
 * The panel follows the page's language (the <html lang> attribute) and
 * hides when the next run starts (the body's data-run becomes
 * "running"). Its section's data-theory says what it shows, for the
 * page's tests: "", "computing" (in a worker, so that the page stays
 * responsive over millions of positions), "shown", "no run: WHY";
 * data-theory-by where it was computed: "worker", or "page" where the
 * page could make none.
 *
 * The table: each quantity's theory, what the run shows, the relative
 * difference (a row tr[data-key] each), and on a row of its own under it
 * why a value is missing or how it was measured;
 * then the sentences; for a field with a potential, the chart of the total
 * energy over the run, the theory's value at the start as a dashed line. */
const PoleTheoryPanel = (function () {
  "use strict";
  const P = PoleTheory, T = PoleTrajectory, TX = PoleTexts;
  TX.add({
    ru: {
      thTitle: "Расчёт и теория", thQuantity: "Величина", thTheory: "Теория", thRun: "Расчёт", thDiff: "Разница",
      thEnergy: "Полная энергия m·v²/2 + q·φ по времени", thStart: "теория в t = 0", thTime: "t",
      thNoRun: "Ответы не дают расчёта, который можно сравнить с теорией.",
      thUnits: "Единицы — программы: q = −1.6, m = 9.11, ke = 9, kb = 30."
    },
    en: {
      thTitle: "The run and the theory", thQuantity: "Quantity", thTheory: "Theory", thRun: "Run", thDiff: "Difference",
      thEnergy: "Total energy m·v²/2 + q·φ over time", thStart: "theory at t = 0", thTime: "t",
      thNoRun: "The answers give no run to set against the theory.",
      thUnits: "The program's units: q = −1.6, m = 9.11, ke = 9, kb = 30."
    }
  });

  function create(section) {
    let shown = null;       // { result } of the run shown
    const lang = () => (document.documentElement.lang === "en" ? "en" : "ru");
    section.setAttribute("data-theory", "");

    function el(tag, cls, text) {
      const e = document.createElement(tag);
      if (cls) e.className = cls;
      if (text !== undefined) e.textContent = text;
      return e;
    }

    function render() {
      section.textContent = "";
      if (!shown) { section.hidden = true; return; }
      const l = lang(), L = TX[l], c = shown;
      section.hidden = false;
      section.appendChild(el("h2", "", L.thTitle));
      const table = el("table", "th-table"), head = el("tr");
      [L.thQuantity, L.thTheory, L.thRun, L.thDiff].forEach((h) => head.appendChild(el("th", "", h)));
      table.appendChild(el("thead")).appendChild(head);
      const body = table.appendChild(el("tbody"));
      c.rows.forEach((r) => {
        const tr = el("tr");
        tr.setAttribute("data-key", r.key);
        tr.appendChild(el("td", "th-name", r.label[l] + (r.unit ? ", " + r.unit[l] : "")));
        tr.appendChild(el("td", "th-num", P.format(r.theory)));
        tr.appendChild(el("td", "th-num", P.format(r.measured)));
        tr.appendChild(el("td", "th-num", P.formatRel(r.relDiff)));
        body.appendChild(tr);
        // Why a value is missing, or how it was measured: a line of its
        // own under the row, across the table.
        if (r.note) {
          const nr = el("tr", "th-noterow"), td = el("td", "th-note", r.note[l]);
          td.colSpan = 4;
          nr.appendChild(td);
          body.appendChild(nr);
          tr.className = "th-hasnote";
        }
      });
      if (c.rows.length) section.appendChild(table);
      c.sentences.forEach((s) => section.appendChild(el("p", "th-sentence", s[l])));
      if (c.energy) {
        section.appendChild(el("div", "th-charttitle", L.thEnergy));
        const canvas = el("canvas", "th-chart");
        section.appendChild(canvas);
        requestAnimationFrame(() => drawEnergy(canvas, c.energy, L));
      }
      section.appendChild(el("p", "th-units", L.thUnits));
    }

    // The comparison runs over every position (10^7 and more): in a
    // worker, so that the page stays responsive; where the page has none
    // (the scripts not found, workers refused), here.
    let job = null;
    function runEnded(run) {
      shown = null;
      if (job) { job.terminate(); job = null; }
      let why = "";
      if (run.status !== 0 || !run.zapis || !run.zapis.length) why = "no trajectory";
      const a = why ? null : P.parseAnswers(run.answers || "", { typed: !!run.typed });
      if (!why && !a.ok) why = "answers: " + a.why;
      const done = (r, by) => {
        section.setAttribute("data-theory-by", by);
        if (r.why) section.setAttribute("data-theory", "no run: " + r.why);
        else { shown = r.result; section.setAttribute("data-theory", "shown"); }
        render();
      };
      if (why) { done({ why: why }, "page"); return; }
      const w = worker();
      if (w) {
        job = w;
        section.setAttribute("data-theory", "computing");
        w.onmessage = (e) => { if (job === w) { job = null; w.terminate(); done(e.data, "worker"); } };
        w.onerror = (e) => { e.preventDefault(); if (job === w) { job = null; w.terminate(); done(compute(a.inputs, run.zapis), "page"); } };
        w.postMessage({ inputs: a.inputs, zapis: run.zapis });
        render();
        return;
      }
      done(compute(a.inputs, run.zapis), "page");
    }

    // The language and the next run, as the page sets them.
    new MutationObserver(() => { if (shown) render(); })
      .observe(document.documentElement, { attributes: true, attributeFilter: ["lang"] });
    new MutationObserver(() => {
      if (document.body.getAttribute("data-run") === "running" && section.getAttribute("data-theory") !== "") {
        if (job) { job.terminate(); job = null; }
        shown = null; section.setAttribute("data-theory", ""); render();
      }
    }).observe(document.body, { attributes: true, attributeFilter: ["data-run"] });
    window.addEventListener("resize", () => {
      const canvas = section.querySelector("canvas.th-chart");
      if (canvas && shown && shown.energy) drawEnergy(canvas, shown.energy, TX[lang()]);
    });
    render();
    return { runEnded: runEnded, result: () => shown };
  }

  // The run's file read and set against the theory: { result } or { why }.
  function compute(inputs, zapis) {
    const t = T.read(zapis);
    return t.ok ? { result: P.compare(inputs, t) } : { why: "not a trajectory" };
  }
  // A worker made from the page's own scripts (trajectory.js and
  // theory.js, by their ids), or null.
  let workerUrl = null;
  function worker() {
    const tr = document.getElementById("pole-trajectory"), th = document.getElementById("pole-theory");
    if (!tr || !th || typeof Worker === "undefined") return null;
    try {
      if (!workerUrl) {
        const src = [tr.textContent, th.textContent, "const T = PoleTrajectory, P = PoleTheory;", String(compute),
          "self.onmessage = function (e) { self.postMessage(compute(e.data.inputs, e.data.zapis)); };"].join("\n");
        workerUrl = URL.createObjectURL(new Blob([src], { type: "text/javascript" }));
      }
      return new Worker(workerUrl);
    } catch (e) {
      return null;
    }
  }

  // The total energy over time: the run's values, the theory's start as a
  // dashed line, the least and the greatest value and the times at the
  // ends written with six significant digits.
  function drawEnergy(canvas, e, L) {
    const w = canvas.clientWidth || 300, h = canvas.clientHeight || 140, r = window.devicePixelRatio || 1;
    canvas.width = Math.round(w * r); canvas.height = Math.round(h * r);
    const g = canvas.getContext("2d");
    g.setTransform(r, 0, 0, r, 0, 0);
    g.fillStyle = "#15161b"; g.fillRect(0, 0, w, h);
    let lo = e.start, hi = e.start;
    for (let i = 0; i < e.total.length; i++) if (!isNaN(e.total[i])) { lo = Math.min(lo, e.total[i]); hi = Math.max(hi, e.total[i]); }
    if (!(hi > lo)) { const pad = Math.abs(hi) * 1e-4 || 1e-4; lo -= pad; hi += pad; }
    g.font = "12px DejaVu Sans, Arial, sans-serif";
    const labels = [P.format(hi), P.format(lo)];
    const left = Math.ceil(Math.max(...labels.map((s) => g.measureText(s).width)) + 10), right = 10, top = 8, bottom = 20;
    const pw = Math.max(10, w - left - right), ph = Math.max(10, h - top - bottom);
    const t0 = e.t[0], t1 = e.t[e.t.length - 1];
    const X = (t) => left + (t1 > t0 ? (t - t0) / (t1 - t0) : 0) * pw, Y = (v) => top + ph - (v - lo) / (hi - lo) * ph;
    g.strokeStyle = "#2c2e38"; g.lineWidth = 1;
    g.strokeRect(left + 0.5, top + 0.5, pw, ph);
    g.fillStyle = "#c8c9d2"; g.textAlign = "right"; g.textBaseline = "middle";
    g.fillText(labels[0], left - 5, top + 4);
    g.fillText(labels[1], left - 5, top + ph - 4);
    g.textAlign = "left"; g.textBaseline = "top";
    g.fillText(L.thTime + " = " + P.format(t0), left, top + ph + 4);
    g.textAlign = "right";
    g.fillText(L.thTime + " = " + P.format(t1), left + pw, top + ph + 4);
    // The theory's value at the start.
    g.strokeStyle = "#8fd3ff"; g.setLineDash([5, 4]);
    g.beginPath(); g.moveTo(left, Y(e.start)); g.lineTo(left + pw, Y(e.start)); g.stroke();
    g.setLineDash([]);
    g.textAlign = "left"; g.textBaseline = "bottom"; g.fillStyle = "#8fd3ff";
    g.fillText(L.thStart, left + 4, Math.max(top + 14, Y(e.start) - 2));
    g.strokeStyle = "#ffb347"; g.lineWidth = 2;
    g.beginPath();
    let on = false;
    for (let i = 0; i < e.total.length; i++) {
      if (isNaN(e.total[i])) { on = false; continue; }
      const x = X(e.t[i]), y = Y(e.total[i]);
      if (on) g.lineTo(x, y); else g.moveTo(x, y);
      on = true;
    }
    g.stroke();
    canvas.setAttribute("data-range", P.format(lo) + " " + P.format(hi));
  }

  return { create: create };
})();
