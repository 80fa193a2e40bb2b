/* The viewer as a part of a page: a trajectory of pole in 3D, the chart of
 * its step lengths, playback, a second run as a reference, a picture to
 * save, in English or Russian. pole-viewer.html is one such view filling
 * its page; another page can hold one beside its own controls.
 *
 *   const view = PoleViewer.create(container, { lang: "ru", fragment: false, title: false })
 *       puts the view's elements (the page's <template id="pole-view">)
 *       into container; lang: "en" or "ru" (default: the browser's);
 *       fragment: follow the URL fragment (#view=xz&at=0.5&step=0.1, see
 *       PoleTrajectory.parseFragment) at every run; title: the document's
 *       title follows the run's (default: when container is document.body)
 *
 * A run whose positions arrive as they are computed, or as a file is read:
 *   view.begin("Zapis.txt")                    a new run, shown as it grows
 *   view.append("0.000107   1.0054e-009   5.35e-006\n0.0002")   the file's text,
 *   view.append("14   4.0216e-009   1.07e-005\n")               split anywhere
 *   view.appendPositions(new Float64Array([x, y, z, x, y, z]))  or its numbers
 *   view.finish()  -> { ok: true, n: 2 }       complete: every feature on it
 *                  or { ok: false, message }   the sentence the view shows
 * Text or numbers, one kind a run; the last position is pole's repeat of
 * the end when it equals the one before (in text, or in value). Until
 * finish() the view draws the positions so far, a few times a second, and
 * offers no playback or chart. append and appendPositions return
 * { ok: true }, or finish()'s failure once the text cannot be a trajectory.
 *
 * A file, read in a worker:
 *   view.open(file)              a File (an <input type=file>, a drop)
 *   view.open(file, true)        the same as the reference run
 *   view.reset()                 no run: the view waits for a file
 *
 * Texts and state:
 *   view.setLanguage("en"); view.language() -> "en"
 *   view.on("language", function (lang) { PoleTexts.apply(myControls, lang); })
 *   view.on("status", function (status) { ... })
 *   view.setView("xy"); view.setAt(k); view.play(); view.pause()
 *   view.setSteps(0.1, 0.05)     the time steps of the run and the reference
 *   view.picture(2) -> a canvas  the picture Save picture writes, at twice the size
 * The status is also the container's data-status attribute: "waiting",
 * "loading", "streaming", "rendered", "bad file: SENTENCE", "nothing to
 * draw: SENTENCE", "error: REASON".
 *
 * Any number of positions up to MAX_POSITIONS (25 bytes each in memory):
 * the path is drawn through those the screen can show (PoleDetail), at
 * every zoom, the chart over every step (PoleTrajectory.StepBins), the
 * playback through every position; work on millions of positions is done
 * in slices, so that keys and clicks are answered meanwhile.
 *
 * The view's elements keep the ids of view.html (#title, #play, #chart,
 * ...): one view a page.
 *
 * PoleViewer.limits holds the two bounds, { positions: MAX_POSITIONS,
 * segments: 60000 }, read whenever a file is opened or a path drawn; a
 * test sets them small to meet them with a small file. */
const PoleViewer = (function () {
  "use strict";
  const T = PoleTrajectory, TEXTS = PoleTexts, D = PoleDetail;
  const MAX_POSITIONS = 40000000;
  const TOLERANCE = 0.35;           // CSS pixels a left-out position may lie off the path drawn
  // Segments at most: a frame of them costs a few tens of ms in software.
  const limits = { positions: MAX_POSITIONS, segments: 60000 };
  const STREAM_DRAW_MS = 250;       // a growing run is drawn again at most this often
  const SLICE_MS = 12;              // work done between two chances for the page to answer
  const THINNED_NOTE = 100000;      // positions from which the side bar says how many are drawn
  const CANVAS_PIXELS = 2.5e6;      // device pixels at most of a canvas drawn every frame
  const PICTURE_SIDE = 8192;        // pixels at most of a saved picture's side (a canvas's limit)

  // Work over many positions in slices: task.run(from, to) for [0, task.n),
  // then done(); a newer job of the same name replaces the older.
  function Jobs() { this.live = {}; }
  Jobs.prototype.start = function (name, task, done) {
    let token = {}, self = this, at = 0, chunk = 1 << 15;
    this.live[name] = token;
    (function slice() {
      if (self.live[name] !== token) return;
      const t0 = performance.now();
      while (at < task.n && performance.now() - t0 < SLICE_MS) {
        const to = Math.min(task.n, at + chunk);
        task.run(at, to);
        at = to;
        if (task.stop && task.stop()) at = task.n;
      }
      if (at < task.n) { setTimeout(slice, 0); return; }
      delete self.live[name];
      done();
    })();
  };
  Jobs.prototype.cancel = function (name) {
    if (name) delete this.live[name]; else this.live = {};
  };

  function create(container, options) {
    options = options || {};
    const tpl = document.getElementById("pole-view");
    if (!tpl) throw new Error("PoleViewer: the page has no <template id=\"pole-view\"> (page.js puts it in)");
    container.classList.add("pole-view");
    container.appendChild(tpl.content.cloneNode(true));
    const $ = function (id) { return container.querySelector("#" + id); };
    const ownsTitle = options.title !== undefined ? options.title : container === document.body;
    const listeners = { status: [], language: [] };
    function emit(what, v) { listeners[what].forEach(function (f) { f(v); }); }

    let lang = options.lang || TEXTS.choose(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
    let L = TEXTS[lang];

    // ---- Status and the message over the view: what a test or a person
    // sees happened. A message is kept as a function of the texts, so
    // that it follows the language switch.
    let messageBox = $("message"), message = null, messageKind = "";
    function setStatus(s) { container.setAttribute("data-status", s); emit("status", s); }
    function say(text, kind) { message = text; messageKind = kind || ""; return showMessage(); }
    function showMessage() {
      const text = message ? message(L) : "";
      messageBox.className = messageKind;
      messageBox.textContent = text;
      messageBox.style.display = text ? "block" : "none";
      return text;
    }
    function fail(status, text) { setStatus(status + ": " + say(text, "error")); }
    function translateWhy(why) {
      const k = why.indexOf(":"), head = k < 0 ? why : why.slice(0, k);
      return (L.why[head] || head) + (k < 0 ? "" : why.slice(k));
    }

    // ---- The parts, each with its own state.
    // Read by draw(), which the camera may call as soon as it is made.
    let shown = false, t0open = 0, pending = false, firstFrame = false;
    const stage = $("stage"), jobs = new Jobs();
    const scene = PoleScene.create($("backdrop"));
    const frame = PoleFrame.create($("backdrop"), $("labels"));
    const cam = PoleCamera.create(draw, settled);
    // Declared before the chart, whose picks move it; made just after.
    let playback = null;
    const chart = PoleChart.create($("chart"), $("chartmark"), function (k) { playback.pause(); playback.setAt(k); });
    playback = PolePlayback.create({ play: $("play"), pos: $("pos"), speed: $("speed"), rate: $("rate") }, moved);
    let width = 1, height = 1, dpr = 1;

    // ---- The runs: main and ref (the reference), each { name, t, bins,
    // level }: t the reader's result, bins the chart's, level the path as
    // drawn ({ kept, ppu, view }). ax, the axes of main's box.
    let main = null, ref = null, ax = null, growing = null;
    const steps = { main: 0, ref: 0 };        // time steps given, or 0
    const opens = { main: 0, ref: 0 };        // runs opened, of each kind
    function map(a, v) { return T.normalise(ax, a, v); }
    function point(t, k) { return [map(0, t.xyz[3 * k]), map(1, t.xyz[3 * k + 1]), map(2, t.xyz[3 * k + 2])]; }

    // The segments of a level: one between every two positions kept in a
    // row, coloured by their step.
    function segments(t, kept, coloured) {
      let m = 0, i;
      for (i = 0; i + 1 < kept.length; i++) if (kept[i] >= 0 && kept[i + 1] >= 0) m++;
      let pos = new Float32Array(6 * m), col = coloured ? new Float32Array(6 * m) : null, s = 0, n = t.n;
      for (i = 0; i + 1 < kept.length; i++) {
        const a = kept[i], b = kept[i + 1];
        if (a < 0 || b < 0) continue;
        pos.set(point(t, a), 6 * s); pos.set(point(t, b), 6 * s + 3);
        if (col) { T.colourAt(n > 1 ? a / (n - 1) : 0, col, 6 * s); T.colourAt(n > 1 ? b / (n - 1) : 0, col, 6 * s + 3); }
        s++;
      }
      return { pos: pos, col: col, count: m };
    }

    // Thinning for the view as it is now: tolerance TOLERANCE pixels at
    // this zoom; zoomed in, the part out of view more coarsely. More than
    // limits.segments: a coarser tolerance, until they fit.
    function thinFor(run, then, sync) {
      const ppu = cam.pixelsPerUnit(), zoomed = cam.zoom() > 1.2;
      const view = zoomed ? { m: cam.screenMatrix(), w: width, h: height, px: ppu } : null;
      const src = { xyz: run.t.xyz, finite: run.t.finite, n: run.t.n, map: map, affine: T.affine(ax) };
      let tol = TOLERANCE / ppu;
      (function attempt() {
        const th = new D.Thinner(src, { tol: tol, view: view, max: limits.segments });
        const finish = function () {
          const kept = th.result();
          if (!kept) { tol *= 2; attempt(); return; }
          then({ kept: kept, ppu: ppu, view: view, tol: tol, camera: view ? view.m.join(",") : "" });
        };
        if (sync) { th.run(0, src.n); finish(); return; }
        jobs.start("thin " + run.kind, { n: src.n, run: function (a, b) { th.run(a, b); }, stop: function () { return th.failed; } }, finish);
      })();
    }
    function showLevel(run) {
      const seg = segments(run.t, run.level.kept, run.kind === "main");
      if (run.kind === "main") scene.setPath(seg); else scene.setReference(seg);
      let kept = run.level.kept, k = 0;
      for (let i = 0; i < kept.length; i++) if (kept[i] >= 0) k++;
      run.drawnThrough = k;
      if (run.kind === "main") describe();
    }
    // After the view has settled: finer detail where the zoom needs it.
    function settled() {
      if (!shown || growing) return;
      [main, ref].forEach(function (run) {
        if (!run || !run.level) return;
        const lv = run.level, ppu = cam.pixelsPerUnit(), m = cam.screenMatrix().join(",");
        const finer = ppu > 1.6 * lv.ppu || (lv.view && lv.camera !== m) || (lv.view && ppu < lv.ppu / 1.6);
        const base = !(cam.zoom() > 1.2) && lv.view;
        if (!finer && !base) return;
        thinFor(run, function (level) { run.level = level; showLevel(run); draw(); });
      });
    }

    // ---- A run in: shown as soon as its path is thinned, its chart once
    // its steps are binned.
    // box: the extents the axes are made for (the run's own by default).
    // A growing run is only set up here; growDraw draws its path.
    function build(run, box) {
      const t = run.t, n = t.n;
      jobs.cancel();
      playback.pause();
      shown = false;
      if (!t.ext) {
        ax = null;
        scene.clear(); frame.clear();
        playback.setLength(0);
        chart.setRuns(null, null); chart.draw(L);
        describe();
        fail("nothing to draw", function (L) { return L.nothing(main.name, L.noFinite); });
        return;
      }
      const tb = performance.now();
      ax = T.axes(box || t.ext);
      frame.setBox(ax);
      marks(t);
      cam.attach(scene.canvas());
      // The camera's controls make the canvas a Tab stop (its arrows move
      // the view): it has a name for a screen reader.
      scene.canvas().setAttribute("data-t-label", "canvasLabel");
      scene.canvas().setAttribute("aria-label", L.canvasLabel);
      cam.setBox([0, 1, 2].map(function (a) { return map(a, ax.lo[a]); }), [0, 1, 2].map(function (a) { return map(a, ax.hi[a]); }));
      const f = options.fragment ? T.parseFragment(location.hash) : {};
      setView(f.view || cam.view(), true);
      sizes();
      scene.setPath(null); scene.setReference(null);
      if (!growing) playback.setLength(n);
      describe();
      if (growing) return;
      const sync = n < 200000;
      thinFor(run, function (level) {
        run.level = level;
        if (ref && ref !== run) thinFor(ref, function (lv) { ref.level = lv; showLevel(ref); draw(); }, sync);
        showLevel(run);
        container.setAttribute("data-build-ms", Math.round(performance.now() - tb));
        container.setAttribute("data-read-ms", t.readMs || 0);
        shown = true;
        firstFrame = true;
        playback.setAt(f.at !== undefined ? Math.round(f.at * (n - 1)) : 0);
        binsOf(run, function () { if (ref && !ref.bins) binsOf(ref, charted); else charted(); });
        draw();
      }, sync);
    }
    // The start and end marks: the first and the last finite position.
    function marks(t) {
      let first = -1, last = t.lastFinite !== undefined ? t.lastFinite : -1;
      let k;
      for (k = 0; k < t.n && first < 0; k++) if (t.finite[k]) first = k;
      for (k = t.n - 1; k >= 0 && last < 0; k--) if (t.finite[k]) last = k;
      frame.setMarks(point(t, first), point(t, last));
    }
    function binsOf(run, done) {
      const b = new T.StepBins(run.t, 65536);
      jobs.start("bins " + run.kind, { n: b.steps, run: function (a, c) { b.run(a, c); } }, function () { run.bins = b; done(); });
    }
    function charted() {
      chart.setRuns({ bins: main.bins, n: main.t.n }, ref && ref.bins ? { bins: ref.bins, n: ref.t.n, ratio: stepRatio() } : null);
      chart.draw(L);
      chart.mark(playback.at());
    }

    // What the title, the side bar and the notes say.
    function describe() {
      const t = main.t, n = t.n, title = main.name + ": " + (growing ? L.growing(t.n) : L.summary(t));
      $("title").textContent = title;
      if (ownsTitle) document.title = title;
      const bar = $("bar");
      bar.textContent = "";
      const grad = document.createElement("div");
      grad.className = "grad";
      grad.style.background = "linear-gradient(to top, " + T.STOPS.map(T.cssColour).join(", ") + ")";
      bar.appendChild(grad);
      const barTick = function (step) {
        const e = document.createElement("div");
        e.className = "tick"; e.textContent = "— " + L.stepOnly(step);
        e.style.top = (100 - 100 * (n > 1 ? (step - 1) / (n - 1) : 0)) + "%";
        bar.appendChild(e);
      };
      barTick(1);
      if (n > 1) {
        const every = T.niceStep(n / 5);
        for (let st = every; st < n; st += every) if (st - 1 > 0.1 * n && n - st > 0.1 * n) barTick(st);
        barTick(n);
      }
      const hasRef = !!(ref && !growing);
      $("refkey").hidden = !hasRef;
      $("refsteps").hidden = !hasRef;
      if (hasRef) {
        $("refname").textContent = L.reference(ref.name, L.summary(ref.t));
        $("steptext").textContent = steps.main && steps.ref ? L.stepsGiven : L.stepsAssumed(n, ref.t.n);
      }
      const notes = [], stop = T.blowUp(t);
      const gaps = n - t.kept - (stop > 0 ? n - stop : 0);
      if (gaps > 0) notes.push(L.leftOut(gaps));
      // Thinning is said where it is large enough for a person to wonder
      // whether all is drawn.
      if (main.drawnThrough && n >= THINNED_NOTE) notes.push(L.thinned(main.drawnThrough, n));
      $("note").textContent = notes.join(" ");
      if (stop > 0 && !growing) say(function (L) { return L.blowUp(stop + 1, n); }, "warn");
      else if (messageKind !== "error") say(null);
      $("gridtext").textContent = ax ? frame.gridText(L) + " " + L.units : "";
      // For a check of the rendering: the path's colour a tenth of the run
      // from its start and from its end.
      container.setAttribute("data-path-colours", [0.1, 0.9].map(function (x) { return T.cssColour(T.colourAt(x)); }).join(" "));
    }

    // ---- Views and size.
    function setView(name, quiet) {
      const v = cam.setView(name);
      container.querySelectorAll("button[data-view]").forEach(function (b) {
        const on = b.getAttribute("data-view") === v;
        b.className = on ? "on" : "";
        b.setAttribute("aria-pressed", on ? "true" : "false");
        b.tabIndex = on ? 0 : -1;
      });
      container.setAttribute("data-view", v);
      if (!quiet) { sizes(); draw(); }
    }
    function sizes() {
      width = Math.max(1, stage.clientWidth); height = Math.max(1, stage.clientHeight);
      // Device pixels a CSS pixel for the canvases, but no more than
      // CANVAS_PIXELS in all: a software renderer fills every pixel of every
      // frame, and the labels over the canvases stay sharp anyway.
      dpr = Math.min(window.devicePixelRatio || 1, Math.sqrt(CANVAS_PIXELS / (width * height)));
      scene.setSize(width, height, dpr);
      const m = frame.margins(cam.view(), width, height);
      cam.resize(width, height, m);
      // In a projection the paths keep within the rulers, as in a plot.
      scene.setClip(cam.view() === "3d" ? null : { left: m.left, top: m.top, right: width - m.right, bottom: height - m.bottom });
    }
    function resize() {
      sizes();
      if (main && main.bins) charted(); else chart.draw(L);
      draw();
      settled();
    }
    if (window.ResizeObserver) new ResizeObserver(function () { if (main) resize(); }).observe(stage);
    else window.addEventListener("resize", function () { if (main) resize(); });

    // ---- Drawing, once a frame at most. The first frame of a run is
    // timed to when it is on the screen: the graphics card is made to
    // finish, and the status set in the frame after.
    function draw() {
      if (pending || !shown) return;
      pending = true;
      requestAnimationFrame(function () {
        pending = false;
        if (!shown) return;
        scene.render(cam.camera);
        frame.draw(cam, cam.view(), width, height, dpr, L);
        $("gridtext").textContent = frame.gridText(L) + " " + L.units;
        container.setAttribute("data-segments", scene.segments());
        if (!firstFrame) return;
        firstFrame = false;
        scene.finish();
        const r = scene.canvas().getBoundingClientRect();
        container.setAttribute("data-canvas", [r.left, r.top, r.width, r.height].map(Math.round).join(" "));
        requestAnimationFrame(function () {
          container.setAttribute("data-ready-ms", Math.round(performance.now()));
          container.setAttribute("data-screen-ms", Math.round(performance.now() - t0open));
          setStatus(growing ? "streaming" : "rendered");
        });
      });
    }

    // ---- The marker, the readout and the chart follow the playback.
    const readout = $("readout");
    function stepRatio() {
      // The reference's step over the run's: given, or from the counts,
      // both runs taken to last as long.
      return steps.main && steps.ref ? steps.ref / steps.main : T.stepRatio(main.t.n, ref.t.n);
    }
    function moved(at) {
      if (!shown || growing) return;
      const t = main.t, n = t.n, j = Math.floor(at);
      frame.setMarker(t.finite[j] ? point(t, j) : null);
      container.setAttribute("data-at", j);
      const parts = [L.step(j + 1, n)];
      if (t.finite[j]) parts.push("(" + [0, 1, 2].map(function (a) { return T.short(t.xyz[3 * j + a]); }).join("; ") + ")");
      else parts.push(L.notFinite);
      if (j + 1 < n) parts.push(L.stepLength + " = " + T.short(T.stepLength(t.xyz, t.finite, j)));
      if (ref && !growing) {
        const r = T.distanceAtTime(t, ref.t, j, 1, stepRatio());
        const when = steps.main && steps.ref ? L.sameTime + " (" + L.atTime(T.short((j + 1) * steps.main)) + ")" : L.sameTime;
        parts.push(r.d === r.d ? L.refDistance + " " + when + " = " + T.short(r.d)
          : r.j < 0 ? L.refBefore : r.j > ref.t.n - 1 ? L.refAfter : L.refNone);
      }
      readout.textContent = parts.join("  ·  ");
      chart.mark(at);
    }

    // ---- Runs in.
    function received(name, t, asRef, bytes) {
      if (!t.ok) {
        if (!bytes && !t.failed) fail("bad file", function (L) { return L.empty(name); });
        else if (t.memory) fail("bad file", function (L) { return L.noMemory(name); });
        else if (t.failed) fail("bad file", function (L) { return L.cannotRead(name, t.failed); });
        else if (t.why === "too many positions") fail("bad file", function (L) { return L.tooMany(name, t.limit); });
        else fail("bad file", function (L) { return L.notTrajectory(name, t.line, translateWhy(t.why)); });
        return { ok: false, message: showMessage() };
      }
      const run = { name: name, t: t, kind: asRef ? "ref" : "main" };
      // A step given was that of the run it replaces.
      const f = options.fragment ? T.parseFragment(location.hash) : {};
      if (opens[run.kind]++) steps[run.kind] = 0;
      else steps[run.kind] = (asRef ? f.refstep : f.step) || steps[run.kind];
      $(asRef ? "refstep" : "step").value = steps[run.kind] || "";
      if (asRef) {
        ref = run;
        if (main && main.t.ext && shown) {
          thinFor(ref, function (lv) { ref.level = lv; showLevel(ref); describe(); moved(playback.at()); draw(); });
          binsOf(ref, function () { if (main.bins) charted(); });
          describe();
        }
      } else { main = run; say(null); build(run); }
      return { ok: true, n: t.n };
    }

    // A file being read, of each kind: a newer one of the kind stops it.
    const reads = {};
    function open(file, asRef) {
      const name = file.name || "Zapis.txt", kind = asRef ? "ref" : "main";
      if (!asRef) { stopGrowing(); t0open = performance.now(); setStatus("loading"); }
      if (reads[kind]) reads[kind].cancel();
      const t0 = performance.now();
      const progress = function (at, size) {
        if (!asRef) say(function (L) { return L.reading(name) + (size > 0 ? " " + Math.floor(100 * at / size) + " %" : ""); });
      };
      progress(0, 0);
      reads[kind] = PoleReading.read(file, { limit: limits.positions, onProgress: progress }, function (t, where) {
        reads[kind] = null;
        container.setAttribute("data-reader", where);
        t.readMs = Math.round(performance.now() - t0);
        received(name, t, asRef, file.size);
      });
    }

    function stopGrowing() {
      if (growing) clearTimeout(growing.timer);
      growing = null;
    }
    function begin(name) {
      reset();
      t0open = performance.now();
      growing = { name: name || "Zapis.txt", reader: new T.Reader({ limit: limits.positions }), timer: 0, t0: performance.now() };
      setStatus("streaming");
      say(function (L) { return L.reading(growing ? growing.name : name); });
    }
    // A growing run is drawn from the positions so far, at most every
    // STREAM_DRAW_MS, through what the screen shows of them. Its axes are
    // made for a box with room to grow (a span more every way), so that
    // the view stays while the run stays in it; the path is thinned as it
    // grows, each position once but when the box changes (which happens
    // the fewer times the farther the run goes: each time the room
    // doubles).
    function grown() {
      if (!growing || growing.timer) return;
      growing.timer = setTimeout(function () {
        if (!growing) return;
        growing.timer = 0;
        growDraw();
      }, STREAM_DRAW_MS);
    }
    function growDraw() {
      const g = growing, r = g.reader, n = r.n();
      if (!n || !r.kept) return;
      const ext = { lo: r.lo.slice(), hi: r.hi.slice() };
      const t = { n: n, xyz: r.xyz, finite: r.finite, kept: r.kept, repeat: 0, ext: ext, lastFinite: r.lastFinite };
      main = { name: g.name, t: t, kind: "main" };
      const inBox = g.box && [0, 1, 2].every(function (a) { return ext.lo[a] >= g.box.lo[a] && ext.hi[a] <= g.box.hi[a]; });
      if (!inBox) {
        let span = 0;
        for (let a = 0; a < 3; a++) span = Math.max(span, T.halfWidth(ext.lo[a], ext.hi[a]) * 2);
        if (!(span > 0)) span = Math.max(1e-300, Math.abs(ext.lo[0]) + Math.abs(ext.lo[1]) + Math.abs(ext.lo[2])) || 1;
        g.box = { lo: ext.lo.map(function (v) { return v - span; }), hi: ext.hi.map(function (v) { return v + span; }) };
        say(null);
        build(main, g.box);
        g.thinner = null;
      }
      if (!g.thinner) { g.tol = TOLERANCE / cam.pixelsPerUnit(); g.through = 0; }
      if (!g.thinner || g.thinner.failed) {
        if (g.thinner) g.tol *= 2;
        g.thinner = new D.Thinner({ xyz: t.xyz, finite: t.finite, n: n, map: map, affine: T.affine(ax) }, { tol: g.tol, max: limits.segments });
        g.through = 0;
      }
      // The reader's arrays grow by new ones.
      g.thinner.src.xyz = t.xyz; g.thinner.src.finite = t.finite;
      g.thinner.run(g.through, n);
      g.through = n;
      if (g.thinner.failed) { growDraw(); return; }
      main.level = { kept: g.thinner.sofar() };
      marks(t);
      showLevel(main);
      // Only the run's first frame is timed: timing makes the graphics
      // finish, which stops this thread for hundreds of ms with a long
      // path in a software renderer.
      if (!g.timed) { firstFrame = true; g.timed = true; }
      shown = true;
      draw();
    }
    function fed(ok) {
      if (!ok) return finish();
      grown();
      return { ok: true };
    }
    function finish() {
      if (!growing) return { ok: false, message: "no run begun" };
      const g = growing;
      clearTimeout(g.timer);
      const t = g.reader.end();
      t.readMs = Math.round(performance.now() - g.t0);
      growing = null;
      container.setAttribute("data-reader", "page");
      return received(g.name, t, false, g.reader.bytes || g.reader.n());
    }

    function reset() {
      jobs.cancel();
      Object.keys(reads).forEach(function (k) { if (reads[k]) reads[k].cancel(); reads[k] = null; });
      stopGrowing();
      main = null; ref = null; ax = null; shown = false;
      playback.setLength(0);
      scene.clear(); frame.clear();
      chart.setRuns(null, null);
      chart.draw(L);
      readout.textContent = "";
      $("title").textContent = L.noFile;
      if (ownsTitle) document.title = L.noFile;
      $("note").textContent = ""; $("gridtext").textContent = "";
      $("refkey").hidden = true; $("refsteps").hidden = true;
      setStatus("waiting");
      say(function (L) { return L.dropHint; });
    }

    // ---- Save picture: the view as the screen shows it, with its axes,
    // labels, colour bar, title and view, on a white background, as a PNG
    // of the screen's size or twice it.
    function picture(scale) {
      scale = scale || 1;
      const ticks = [];
      $("bar").querySelectorAll(".tick").forEach(function (e) {
        ticks.push({ text: e.textContent, at: parseFloat(e.style.top) / 100 });
      });
      const keys = [{ text: L.start, colour: "#12863a" }, { text: L.end, colour: "#c0271e" }, { text: L.marker, colour: "#111111" }];
      if (ref) keys.push({ text: L.reference(ref.name, L.summary(ref.t)), colour: "#606270", line: true });
      // Twice the screen's size, but no side beyond PICTURE_SIDE pixels.
      const ratio = Math.min(dpr * scale, PICTURE_SIDE / (width + 170), PICTURE_SIDE / (height + 34));
      return PolePicture.draw({ width: width, height: height, ratio: ratio, title: $("title").textContent,
        view: L.viewName[cam.view()], frame: function (g, s, oy) { frame.picture(g, s, false, oy); },
        paths: scene.picture(cam.camera, ratio / dpr, true), labels: function (g, s, oy) { frame.picture(g, s, true, oy); },
        stepLabel: L.colourStep, ticks: ticks, keys: keys });
    }
    function savePicture(scale) {
      if (!shown || growing) return;
      const name = main.name.replace(/\.[^.]*$/, "") + "-" + cam.view() + (scale > 1 ? "-x" + scale : "") + ".png";
      PolePicture.save(picture(scale), name, function (saved, size) {
        container.setAttribute("data-saved", saved + " " + size);
      });
    }

    // ---- Language: every text of the view, at once.
    function applyTexts() {
      L = TEXTS[lang];
      if (ownsTitle) document.documentElement.lang = lang;
      TEXTS.apply(container, lang);
      container.setAttribute("data-lang", lang);
      playback.setTexts(L);
      if (main) {
        describe();
        if (main.bins) charted();
        moved(playback.at());
        draw();
      } else {
        $("title").textContent = L.noFile;
        if (ownsTitle) document.title = L.noFile;
      }
      showMessage();
      if (/^(bad file|nothing to draw): /.test(container.getAttribute("data-status") || ""))
        setStatus(container.getAttribute("data-status").replace(/: [^]*$/, "") + ": " + showMessage());
      emit("language", lang);
    }

    // ---- Controls. A button pressed with the mouse gives the focus back
    // to the page, so that the space bar then plays; one pressed from the
    // keyboard keeps it, so that Enter or Space presses it again.
    function clicked(f) {
      return function (e) {
        if (e.detail > 0 && e.currentTarget.blur) e.currentTarget.blur();
        f(e);
      };
    }
    $("play").addEventListener("click", clicked(function () { playback.toggle(); }));
    $("save").addEventListener("click", clicked(function () { savePicture(1); }));
    $("save2").addEventListener("click", clicked(function () { savePicture(2); }));
    $("lang").addEventListener("click", clicked(function () { lang = lang === "ru" ? "en" : "ru"; applyTexts(); }));
    $("open").addEventListener("click", function () { $("file").click(); });
    $("openref").addEventListener("click", function () { $("reffile").click(); });
    const viewButtons = Array.prototype.slice.call(container.querySelectorAll("button[data-view]"));
    viewButtons.forEach(function (b, i) {
      b.addEventListener("click", clicked(function () { setView(b.getAttribute("data-view")); }));
      // A toolbar: the arrows move the focus along it, Home and End to its ends.
      b.addEventListener("keydown", function (e) {
        const k = { ArrowLeft: i - 1, ArrowUp: i - 1, ArrowRight: i + 1, ArrowDown: i + 1, Home: 0, End: viewButtons.length - 1 }[e.key];
        if (k === undefined) return;
        e.preventDefault();
        const next = viewButtons[(k + viewButtons.length) % viewButtons.length];
        viewButtons.forEach(function (o) { o.tabIndex = o === next ? 0 : -1; });
        next.focus();
      });
    });
    // The space bar plays and pauses, but for a control that takes it
    // itself (a button presses, a text field types) and outside the view.
    window.addEventListener("keydown", function (e) {
      if ((e.key !== " " && e.key !== "Spacebar") || e.ctrlKey || e.altKey || e.metaKey) return;
      const el = e.target;
      const here = !el || el === document.body || el === document.documentElement || container.contains(el);
      if (!here || (el.closest && el.closest("button, select, textarea, a[href], [contenteditable], input:not([type=range])"))) return;
      e.preventDefault();
      playback.toggle();
    });
    [["file", false], ["reffile", true]].forEach(function (p) {
      $(p[0]).addEventListener("change", function () {
        const f = this.files && this.files[0];
        if (f) open(f, p[1]);
        this.value = "";
      });
    });
    // The steps of the two runs, for comparing them at the same time.
    ["step", "refstep"].forEach(function (id) {
      const take = function () {
        const v = Number(this.value);
        steps[id === "step" ? "main" : "ref"] = v > 0 && v < Infinity ? v : 0;
        if (main && ref) { describe(); moved(playback.at()); if (main.bins && ref.bins) charted(); }
      };
      $(id).addEventListener("input", take);
      $(id).addEventListener("change", take);
    });
    function setSteps(a, b) {
      $("step").value = a > 0 ? a : ""; $("refstep").value = b > 0 ? b : "";
      steps.main = a > 0 ? a : 0; steps.ref = b > 0 ? b : 0;
      if (main && ref) { describe(); moved(playback.at()); if (main.bins && ref.bins) charted(); }
    }
    container.addEventListener("dragover", function (e) { e.preventDefault(); stage.classList.add("drop"); });
    container.addEventListener("dragleave", function () { stage.classList.remove("drop"); });
    container.addEventListener("drop", function (e) {
      e.preventDefault();
      stage.classList.remove("drop");
      const files = e.dataTransfer && e.dataTransfer.files;
      if (!files || !files.length) return;
      open(files[0], false);
      if (files.length > 1) open(files[1], true);
    });
    if (options.fragment) {
      const fromFragment = function () {
        const f = T.parseFragment(location.hash);
        if (f.lang && f.lang !== lang) { lang = f.lang; applyTexts(); }
        if (f.view) setView(f.view);
        if (f.at !== undefined && main && !growing) playback.setAt(Math.round(f.at * (main.t.n - 1)));
        if (f.step || f.refstep) setSteps(f.step || steps.main, f.refstep || steps.ref);
      };
      window.addEventListener("hashchange", fromFragment);

    }

    applyTexts();
    reset();

    return {
      begin: begin,
      append: function (piece) { return fed(growing ? growing.reader.push(piece) : false); },
      appendPositions: function (xyz, count) { return fed(growing ? growing.reader.pushPositions(xyz, count) : false); },
      finish: finish,
      open: open,
      reset: reset,
      setLanguage: function (l) { if (TEXTS[l] && l !== lang) { lang = l; applyTexts(); } },
      language: function () { return lang; },
      on: function (what, f) { listeners[what].push(f); },
      setView: function (v) { setView(v); },
      setAt: function (k) { playback.setAt(k); },
      play: function () { playback.play(); },
      pause: function () { playback.pause(); },
      setSteps: setSteps,
      picture: picture,
      // The run shown, once whole: { name, t } (t as the reader gives it), or null.
      data: function () { return main && shown && !growing ? { name: main.name, t: main.t } : null; },
      // For tests and measurements: what the frame shows of each axis (how
      // many names and numbers), the zoom (1: the box fits the view).
      counts: function () { return frame.counts(); },
      zoom: function () { return cam.zoom(); },
      zoomBy: function (factor, x, y) { cam.zoomBy(factor, x, y); }
    };
  }

  return { create: create, MAX_POSITIONS: MAX_POSITIONS, limits: limits };
})();
