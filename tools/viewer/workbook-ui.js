/* The workbook button of a page: the run a view shows, written as a
 * workbook (.xlsx, workbook.js) in a worker and saved as a download.
 *
 *   PoleWorkbookUI.attach(view, {
 *       after: element,             the button goes after it
 *       answers: function () { return { text: "1\n1 0 0.05\n...", typed: false } },
 *                                   the run's answers (typed: a line an answer, as a
 *                                   person typed them; else as a file), or null
 *       picker: true                an Answers… button too (the viewer page:
 *                                   the answers file of the run it shows)
 *       enabled: function () { return true }   whether the run has ended (the
 *                                   program's page); re-asked by refresh()
 *   }) -> { refresh(), element }
 *
 * The button is enabled when the view shows a whole run (status
 * "rendered"). The worker is made from the text of the page's scripts of
 * ids pole-trajectory, pole-theory and pole-workbook (a page opened from file:// can
 * start a worker from nothing else), and takes the positions from the
 * page a slice at a time, as it writes them: no frame waits for more than
 * the copy of one slice. A run longer than a sheet holds is offered as
 * every k-th position (confirm). What happens is the container's
 * data-workbook attribute: "writing", "saved NAME BYTES", "error: REASON";
 * data-workbook-ms the time from the click to the file, data-workbook-times
 * the worker's parts of it ("positions 80, theory 900, workbook 5200, blob 3").
 *
 * Browser only. */
const PoleWorkbookUI = (function () {
  "use strict";
  const SLICE = 1 << 16;           // positions a message
  PoleTexts.add({
    en: { wbSave: "Workbook (.xlsx)", wbTitle: "The run as a workbook for LibreOffice Calc or Excel: the table, a chart, the answers and the theory",
      wbAnswers: "Answers…", wbAnswersTitle: "The answers file of the run shown: the workbook gets its time column, answers and theory",
      wbWriting: (p) => `Workbook… ${p} %`,
      wbThin: (n, every) => `The run has ${n} positions, more than a sheet's 1,048,576 rows. Write every ${PoleWorkbook.nth(every)} position ` +
        "(the start, the end and every turning point kept)?",
      wbAnswersOf: (name) => `answers: ${name}` },
    ru: { wbSave: "Таблица (.xlsx)", wbTitle: "Расчёт как книга для LibreOffice Calc или Excel: таблица, график, ответы и теория",
      wbAnswers: "Ответы…", wbAnswersTitle: "Файл ответов показанного расчёта: в книге будут время, ответы и теория",
      wbWriting: (p) => `Таблица… ${p} %`,
      wbThin: (n, every) => `В расчёте ${n} положений — больше 1 048 576 строк листа. Записать каждое ${every}-е ` +
        "(начало, конец и точки поворота сохраняются)?",
      wbAnswersOf: (name) => `ответы: ${name}` }
  });

  // The worker's body: the positions asked for slice by slice, the
  // workbook built with the browser's deflate, the Blob sent back.
  function workerMain() {
    const W = self.PoleWorkbook;
    let waiting = null, spare = null;
    // The buffers of the slice before go back with the ask for the next,
    // so that the page fills the same two again and makes none.
    const ask = (from) => new Promise((resolve) => {
      waiting = resolve;
      if (spare) self.postMessage({ need: from, xyz: spare.xyz, finite: spare.finite }, [spare.xyz.buffer, spare.finite.buffer]);
      else self.postMessage({ need: from });
      spare = null;
    });
    self.onmessage = async (e) => {
      const d = e.data;
      if (d.slice) { const w = waiting; waiting = null; w(d.slice); return; }
      if (!d.start) return;
      const job = d.start;
      try {
        // The positions, a slice at a time: the theory and the turning
        // points need them all.
        const n = job.n, xyz = new Float64Array(3 * n), finite = new Uint8Array(n);
        for (let k = 0; k < n;) {
          const s = await ask(k);
          if (s.count === 0) throw new Error("no positions from " + k);
          xyz.set(s.xyz.subarray(0, 3 * s.count), 3 * k); finite.set(s.finite.subarray(0, s.count), k);
          k += s.count;
          spare = s;
        }
        const t = { n, repeat: job.repeat, ext: job.ext, kept: job.kept, xyz, finite };
        const times = [], t0 = Date.now();
        let at = t0;
        const lap = (what) => { const now = Date.now(); times.push(`${what} ${now - at}`); at = now; };
        lap("positions");
        const given = job.answers ? W.answersOf(job.answers.text, job.answers.typed) : null;
        const theory = given ? W.theoryOf(given.inputs, t, job.lang) : null;
        lap("theory");
        const p = W.plan(t, { name: job.name, lang: job.lang, summary: job.summary, every: job.every,
          dt: given ? given.dt : 0, dtText: given ? given.dtText : "", answers: given ? given.rows : null,
          theory: theory && theory.rows, sentences: theory && theory.sentences });
        const sink = new W.MemorySink();
        await W.write(p, W.feedArrays(t, SLICE, (done) => self.postMessage({ progress: done / n })), sink, W.browserDeflate());
        lap("workbook");
        const blob = new Blob(sink.parts, { type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" });
        lap("blob");
        self.postMessage({ blob, rows: p.rows, every: p.sel.every, times: times.join(", ") });
      } catch (err) {
        self.postMessage({ failed: String(err && err.message || err) });
      }
    };
  }

  let workerUrl = null;
  function makeWorker() {
    if (!workerUrl) {
      const text = (id) => { const e = document.getElementById(id); if (!e) throw new Error("the page has no script " + id); return e.textContent; };
      const src = text("pole-trajectory") + "\n" + text("pole-theory") + "\n" + text("pole-workbook") + "\nconst SLICE = " + SLICE + ";\n(" + String(workerMain) + ")();\n";
      workerUrl = URL.createObjectURL(new Blob([src], { type: "text/javascript" }));
    }
    return new Worker(workerUrl);
  }

  function attach(view, options) {
    const o = options || {};
    const container = o.after.closest(".pole-view") || document.body;
    const button = document.createElement("button");
    button.type = "button";
    button.id = "workbook";
    button.setAttribute("data-t", "wbSave");
    button.setAttribute("data-t-title", "wbTitle");
    o.after.insertAdjacentElement("afterend", button);
    let picked = null, pickButton = null;
    if (o.picker) {
      pickButton = document.createElement("button");
      pickButton.type = "button";
      pickButton.id = "wbanswers";
      pickButton.setAttribute("data-t", "wbAnswers");
      pickButton.setAttribute("data-t-title", "wbAnswersTitle");
      const input = document.createElement("input");
      input.type = "file"; input.id = "wbanswersfile"; input.accept = ".txt,text/plain"; input.tabIndex = -1;
      input.setAttribute("aria-hidden", "true");
      input.hidden = true;
      button.insertAdjacentElement("afterend", pickButton);
      pickButton.insertAdjacentElement("afterend", input);
      pickButton.addEventListener("click", () => input.click());
      input.addEventListener("change", () => {
        const f = input.files && input.files[0];
        input.value = "";
        if (!f) return;
        f.arrayBuffer().then((buf) => {
          const b = new Uint8Array(buf);
          const body = b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf ? b.subarray(3) : b;
          let text;
          try { text = new TextDecoder("utf-8", { fatal: true }).decode(body); } catch (e) { text = new TextDecoder("windows-1251").decode(body); }
          picked = { name: f.name, text };
          container.setAttribute("data-workbook-answers", f.name);
          texts();
        });
      });
    }
    let busy = null, rendered = false, progress = 0;
    const L = () => PoleTexts[view.language()];
    function texts() {
      PoleTexts.apply(button.parentNode, view.language());
      if (busy) button.textContent = L().wbWriting(Math.floor(100 * progress));
      if (pickButton && picked) pickButton.title = L().wbAnswersOf(picked.name);
    }
    function refresh() {
      button.disabled = !!busy || !rendered || !view.data() || (o.enabled ? !o.enabled() : false);
    }
    // The answers picked belong to the run shown: a new run drops them.
    view.on("status", (s) => {
      rendered = s === "rendered";
      if (s === "loading" && picked) { picked = null; container.removeAttribute("data-workbook-answers"); if (pickButton) pickButton.title = ""; texts(); }
      refresh();
    });
    view.on("language", texts);

    const save = PolePicture.saveBlob;

    button.addEventListener("click", () => {
      const run = view.data();
      if (!run || busy) return;
      const t = run.t, lang = view.language();
      let every = 1;
      if (t.n > PoleWorkbook.SHEET_ROWS - 1) {
        every = Math.ceil(t.n / (PoleWorkbook.SHEET_ROWS - 1));
        if (!window.confirm(L().wbThin(t.n, every))) return;
      }
      const answers = o.answers ? o.answers() : picked ? { text: picked.text, typed: false } : null;
      const name = String(run.name || "Zapis.txt").replace(/\.[^.]*$/, "") + ".xlsx";
      let w;
      try { w = makeWorker(); } catch (e) { container.setAttribute("data-workbook", "error: " + e.message); return; }
      busy = w; progress = 0;
      container.setAttribute("data-workbook", "writing");
      const t0 = performance.now();
      refresh(); texts();
      // The worker ends in a task of its own: its heap (the positions, the
      // workbook's parts) goes with it, not in the task that saves.
      const end = () => { setTimeout(() => w.terminate(), 0); busy = null; refresh(); texts(); };
      w.onmessage = (e) => {
        const d = e.data;
        if (d.need !== undefined) {
          // One slice, copied (the view keeps its positions) into the
          // buffers the worker gave back, or two new ones the first time.
          const a = d.need, b = Math.min(t.n, a + SLICE);
          const xyz = d.xyz || new Float64Array(3 * SLICE), finite = d.finite || new Uint8Array(SLICE);
          xyz.set(t.xyz.subarray(3 * a, 3 * b)); finite.set(t.finite.subarray(a, b));
          w.postMessage({ slice: { xyz, finite, count: b - a } }, [xyz.buffer, finite.buffer]);
        } else if (d.progress !== undefined) {
          progress = d.progress; texts();
        } else if (d.blob) {
          end();
          container.setAttribute("data-workbook-ms", String(Math.round(performance.now() - t0)));
          container.setAttribute("data-workbook-times", d.times);
          save(d.blob, name);
          container.setAttribute("data-workbook", `saved ${name} ${d.blob.size}`);
        } else if (d.failed) {
          end();
          container.setAttribute("data-workbook", "error: " + d.failed);
        }
      };
      w.onerror = (e) => { e.preventDefault(); end(); container.setAttribute("data-workbook", "error: " + (e.message || "worker")); };
      w.postMessage({ start: { n: t.n, repeat: t.repeat, ext: t.ext, kept: t.kept, name: run.name, lang, every,
        summary: PoleTexts[lang].summary(t), answers } });
    });
    texts();
    refresh();
    return { refresh, element: button };
  }

  return { attach };
})();
