/* The viewer as a part of a page: a trajectory of pole in 3D, the chart of
 * its step lengths, playback, a second run as a reference, a picture to
 * save, in English or Russian. pole-viewer.html is one such view filling
 * its page; another page can hold one beside its own controls.
 *
 *   var view = PoleViewer.create(container, { lang: "ru", fragment: false, title: false })
 *       puts the view's elements (the page's <template id="pole-view">)
 *       into container; lang: "en" or "ru" (default: the browser's);
 *       fragment: follow the URL fragment (#view=xz&at=0.5, see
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
 * offers no playback or chart.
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
 *   view.picture() -> a canvas: the picture Save picture writes
 * The status is also the container's data-status attribute: "waiting",
 * "loading", "streaming", "rendered", "bad file: SENTENCE", "nothing to
 * draw: SENTENCE", "error: REASON".
 *
 * The view's elements keep the ids of view.html (#title, #play, #chart,
 * ...): one view a page. */
var PoleViewer = (function () {
  "use strict";
  var T = PoleTrajectory, TEXTS = PoleTexts, AXIS = PoleFrame.AXIS;
  var MAX_PATH = 200000;          // segments of the path; above, a uniform subset
  var STREAM_DRAW_MS = 250;       // a growing run is drawn again at most this often

  // The path's segments: from position i to position j of the file (the
  // uniform subset when there are too many), only where every position
  // from i to j is finite, so that a gap breaks the line.
  function segmentsOf(t, N, coloured) {
    var n = t.n, m = Math.min(n, MAX_PATH + 1), badBefore = new Int32Array(n + 1);
    for (var k = 0; k < n; k++) badBefore[k + 1] = badBefore[k] + (t.finite[k] ? 0 : 1);
    var pos = new Float32Array(6 * Math.max(0, m - 1)), col = coloured ? new Float32Array(6 * Math.max(0, m - 1)) : null, s = 0;
    var prev = 0;
    for (var i = 1; i < m; i++) {
      var j = m === n ? i : Math.round(i * (n - 1) / (m - 1));
      if (badBefore[j + 1] - badBefore[prev] === 0) {
        for (var a = 0; a < 3; a++) { pos[6 * s + a] = N[3 * prev + a]; pos[6 * s + 3 + a] = N[3 * j + a]; }
        if (col) { T.colourAt(prev / (n - 1), col, 6 * s); T.colourAt(j / (n - 1), col, 6 * s + 3); }
        s++;
      }
      prev = j;
    }
    return { pos: pos.subarray(0, 6 * s), col: col ? col.subarray(0, 6 * s) : null, count: s, sampled: m };
  }
  function normalised(t, ax) {
    var N = new Float32Array(3 * t.n);
    for (var k = 0; k < t.n; k++)
      for (var a = 0; a < 3; a++)
        N[3 * k + a] = t.finite[k] ? T.normalise(ax, a, t.xyz[3 * k + a]) : NaN;
    return N;
  }

  function create(container, options) {
    options = options || {};
    var tpl = document.getElementById("pole-view");
    if (!tpl) throw new Error("PoleViewer: the page has no <template id=\"pole-view\"> (page.js puts it in)");
    container.classList.add("pole-view");
    container.appendChild(tpl.content.cloneNode(true));
    var $ = function (id) { return container.querySelector("#" + id); };
    var ownsTitle = options.title !== undefined ? options.title : container === document.body;
    var listeners = { status: [], language: [] };
    function emit(what, v) { listeners[what].forEach(function (f) { f(v); }); }

    var lang = options.lang || TEXTS.choose(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
    var L = TEXTS[lang];

    // ---- Status and the message over the view: what a test or a person
    // sees happened. A message is kept as a function of the texts, so
    // that it follows the language switch.
    var messageBox = $("message"), message = null, messageKind = "";
    function setStatus(s) { container.setAttribute("data-status", s); emit("status", s); }
    function say(text, kind) {
      message = text; messageKind = kind || "";
      showMessage();
    }
    function showMessage() {
      var text = message ? message(L) : "";
      messageBox.className = messageKind;
      messageBox.textContent = text;
      messageBox.style.display = text ? "block" : "none";
      return text;
    }
    function fail(status, text) {
      say(text, "error");
      setStatus(status + ": " + showMessage());
    }
    function translateWhy(why) {
      var k = why.indexOf(":"), head = k < 0 ? why : why.slice(0, k);
      return (L.why[head] || head) + (k < 0 ? "" : why.slice(k));
    }

    // ---- The parts, each with its own state.
    var stage = $("stage");
    var scene = PoleScene.create(stage);
    var frame = PoleFrame.create($("labels"));
    var cam = PoleCamera.create(draw);
    var chart = PoleChart.create($("chart"), function (k) { playback.pause(); playback.setAt(k); });
    var playback = PolePlayback.create({ play: $("play"), pos: $("pos"), speed: $("speed"), rate: $("rate") }, moved);
    var width = 1, height = 1, dpr = 1;

    // ---- The runs: main, and ref, the reference, each { name, t, steps };
    // shown, what build() made for main.
    var main = null, ref = null, shown = null, growing = null, jobs = {};

    function build() {
      var t0 = performance.now();
      playback.pause();
      var t = main.t, n = t.n;
      frame.clear();
      shown = null;
      var ext = T.extents(t.xyz, t.finite, n);
      if (!ext) {
        scene.clear();
        describe();
        chart.setRuns(main.steps ? { steps: main.steps, n: n } : null, null);
        chart.draw(L);
        fail("nothing to draw", function (L) { return L.nothing(main.name, L.noFinite); });
        return;
      }
      var ax = T.axes(ext);
      var N = normalised(t, ax);
      var seg = segmentsOf(t, N, true);
      var first = -1, last = -1;
      for (var k = 0; k < n; k++) if (t.finite[k]) { if (first < 0) first = k; last = k; }
      var at = function (k) { return [N[3 * k], N[3 * k + 1], N[3 * k + 2]]; };
      var lines = frame.build(ax, { start: at(first), end: at(last) }, L);
      var parts = { path: seg, ref: null, grid: lines.grid, axes: lines.axes,
        dots: [{ at: at(first), rgb: 0x2ee66b, size: 13 }, { at: at(last), rgb: 0xff3b3b, size: 13 }] };
      if (ref && !growing) parts.ref = segmentsOf(ref.t, normalised(ref.t, ax), false);
      scene.show(parts);
      cam.attach(scene.canvas());
      cam.setBox(lines.low, lines.high);
      shown = { ax: ax, N: N, n: n, sampled: seg.sampled, lines: lines };
      playback.setLength(growing ? 0 : n);
      chart.setRuns(growing ? null : { steps: main.steps, n: n }, ref && !growing ? { steps: ref.steps, n: ref.t.n } : null);
      describe();
      container.setAttribute("data-build-ms", Math.round(performance.now() - t0));
      container.setAttribute("data-read-ms", t.readMs || 0);
      var f = options.fragment ? T.parseFragment(location.hash) : {};
      rendered = false;
      // One resize, one chart: the view's size, the camera's frame and the
      // chart are made here once for the run.
      setView(f.view || cam.view(), true);
      resize();
      if (!growing) playback.setAt(f.at !== undefined ? Math.round(f.at * (n - 1)) : 0);
    }

    // What the title, the side bar and the notes say; the chart in the
    // same words.
    function describe() {
      var t = main.t, n = t.n, title = main.name + ": " + (growing ? L.growing(t.n) : L.summary(t));
      $("title").textContent = title;
      if (ownsTitle) document.title = title;
      var bar = $("bar");
      bar.textContent = "";
      var grad = document.createElement("div");
      grad.className = "grad";
      grad.style.background = "linear-gradient(to top, " + T.STOPS.map(T.cssColour).join(", ") + ")";
      bar.appendChild(grad);
      var barTick = function (step) {
        var e = document.createElement("div");
        e.className = "tick"; e.textContent = "— " + L.stepOnly(step);
        e.style.top = (100 - 100 * (n > 1 ? (step - 1) / (n - 1) : 0)) + "%";
        bar.appendChild(e);
      };
      barTick(1);
      if (n > 1) {
        var every = T.niceStep(n / 5);
        for (var st = every; st < n; st += every) if (st - 1 > 0.1 * n && n - st > 0.1 * n) barTick(st);
        barTick(n);
      }
      if (ref && !growing) {
        $("refkey").hidden = false;
        $("refname").textContent = L.reference(ref.name, L.summary(ref.t));
      } else $("refkey").hidden = true;
      if (!shown) { $("note").textContent = ""; $("gridtext").textContent = ""; return; }
      var notes = [], stop = T.blowUp(t);
      var gaps = n - t.kept - (stop > 0 ? n - stop : 0);
      if (gaps > 0) notes.push(L.leftOut(gaps));
      if (shown.sampled < n) notes.push(L.thinned(shown.sampled, n));
      $("note").textContent = notes.join(" ");
      if (stop > 0 && !growing) say(function (L) { return L.blowUp(stop + 1, n); }, "warn");
      else if (messageKind !== "error") say(null);
      var ax = shown.ax, lines = shown.lines;
      $("gridtext").textContent = L.grid(AXIS[lines.ga] + AXIS[lines.gb], AXIS[lines.flat],
        T.tickLabel(ax.tick, ax.box[lines.flat][0]), T.tickLabel(ax.tick, 1)) + " " + L.units;
      frame.setTexts(L);
      // For a check of the rendering: the path's colour a tenth of the run
      // from its start and from its end.
      container.setAttribute("data-path-colours", [0.1, 0.9].map(function (x) { return T.cssColour(T.colourAt(x)); }).join(" "));
    }

    // ---- Views and size.
    function setView(name, quiet) {
      var v = cam.setView(name);
      container.querySelectorAll("button[data-view]").forEach(function (b) {
        b.className = b.getAttribute("data-view") === v ? "on" : "";
      });
      if (!quiet) draw();
    }
    function resize() {
      width = Math.max(1, stage.clientWidth); height = Math.max(1, stage.clientHeight);
      dpr = window.devicePixelRatio || 1;
      scene.setSize(width, height, dpr);
      cam.resize(width, height);
      chart.draw(L);
      draw();
    }
    if (window.ResizeObserver) new ResizeObserver(function () { if (main) resize(); }).observe(stage);
    else window.addEventListener("resize", function () { if (main) resize(); });

    // ---- Drawing, once a frame at most.
    var pending = false, rendered = false;
    function draw() {
      if (pending || !shown) return;
      pending = true;
      requestAnimationFrame(function () {
        pending = false;
        if (!shown) return;
        scene.render(cam.camera);
        frame.place(cam, width, height);
        if (!rendered) {
          rendered = true;
          var r = scene.canvas().getBoundingClientRect();
          container.setAttribute("data-canvas", [r.left, r.top, r.width, r.height].map(Math.round).join(" "));
          container.setAttribute("data-ready-ms", Math.round(performance.now()));
          setStatus(growing ? "streaming" : "rendered");
        }
      });
    }

    // ---- The marker, the readout and the chart follow the playback.
    var readout = $("readout");
    function moved(at) {
      if (!shown || growing) return;
      var t = main.t, n = t.n, j = Math.floor(at), N = shown.N;
      scene.setMarker(t.finite[j] ? [N[3 * j], N[3 * j + 1], N[3 * j + 2]] : null);
      container.setAttribute("data-at", j);
      var parts = [L.step(j + 1, n)];
      if (t.finite[j]) parts.push("(" + [0, 1, 2].map(function (a) { return T.short(t.xyz[3 * j + a]); }).join("; ") + ")");
      else parts.push(L.notFinite);
      if (j + 1 < n) parts.push(L.stepLength + " = " + T.short(main.steps[j]));
      if (ref) {
        var d = T.distanceAt(t, ref.t, j);
        parts.push(isNaN(d) ? L.refNone : L.refDistance + " = " + T.short(d));
      }
      readout.textContent = parts.join("  ·  ");
      chart.mark(at);
      draw();
    }

    // ---- Runs in.
    function received(name, t, asRef) {
      if (!t.ok) {
        if (t.failed) fail("bad file", function (L) { return L.cannotRead(name, t.failed); });
        else fail("bad file", function (L) { return L.notTrajectory(name, t.line, translateWhy(t.why)); });
        return { ok: false, message: showMessage() };
      }
      var run = { name: name, t: t, steps: T.stepLengths(t.xyz, t.finite, t.n) };
      if (asRef) { ref = run; if (main) build(); } else { main = run; build(); }
      return { ok: true, n: t.n };
    }

    function open(file, asRef) {
      var kind = asRef ? "ref" : "main";
      if (jobs[kind]) jobs[kind].cancel();
      if (!asRef) stopGrowing();
      var name = file.name || "Zapis.txt";
      if (!asRef) { setStatus("loading"); say(function (L) { return L.reading(name); }); }
      var t0 = performance.now();
      jobs[kind] = PoleReading.read(file, {}, function (t, where) {
        jobs[kind] = null;
        container.setAttribute("data-reader", where);
        t.readMs = Math.round(performance.now() - t0);
        received(name, t, asRef);
      });
    }

    function stopGrowing() {
      if (growing) clearTimeout(growing.timer);
      growing = null;
    }
    function begin(name) {
      reset();
      growing = { name: name || "Zapis.txt", reader: new T.Reader(), timer: 0, t0: performance.now() };
      setStatus("streaming");
      say(function (L) { return L.reading(growing ? growing.name : name); });
    }
    // A growing run is drawn from the positions so far, at most every
    // STREAM_DRAW_MS.
    function grown() {
      if (!growing || growing.timer) return;
      growing.timer = setTimeout(function () {
        if (!growing) return;
        growing.timer = 0;
        var r = growing.reader, n = r.n();
        if (!n) return;
        main = { name: growing.name, t: { n: n, xyz: r.xyz.subarray(0, 3 * n), finite: r.finite.subarray(0, n), kept: r.kept, repeat: 0 } };
        build();
      }, STREAM_DRAW_MS);
    }
    function fed(ok) {
      if (!ok) return finish();
      grown();
      return { ok: true };
    }
    function finish() {
      if (!growing) return { ok: false, message: "no run begun" };
      var g = growing;
      clearTimeout(g.timer);
      var t = g.reader.end();
      t.readMs = Math.round(performance.now() - g.t0);
      growing = null;
      container.setAttribute("data-reader", "page");
      return received(g.name, t, false);
    }

    function reset() {
      Object.keys(jobs).forEach(function (k) { if (jobs[k]) jobs[k].cancel(); jobs[k] = null; });
      stopGrowing();
      main = null; ref = null; shown = null;
      playback.setLength(0);
      scene.clear(); frame.clear();
      chart.setRuns(null, null);
      chart.draw(L);
      readout.textContent = "";
      $("title").textContent = L.noFile;
      if (ownsTitle) document.title = L.noFile;
      $("note").textContent = ""; $("gridtext").textContent = ""; $("refkey").hidden = true;
      setStatus("waiting");
      say(function (L) { return L.dropHint; });
    }

    // ---- Save picture: the view with its axes, labels, colour bar and
    // title, on a light background, as a PNG.
    function picture() {
      var ticks = [];
      $("bar").querySelectorAll(".tick").forEach(function (e) {
        ticks.push({ text: e.textContent, at: parseFloat(e.style.top) / 100 });
      });
      return PolePicture.draw({ scene: scene.picture(cam.camera), width: width, height: height, ratio: dpr,
        title: $("title").textContent, labels: frame.shown(), stepLabel: L.colourStep, ticks: ticks });
    }
    function savePicture() {
      if (!shown || growing) return;
      PolePicture.save(picture(), main.name.replace(/\.[^.]*$/, "") + "-" + cam.view() + ".png", function (name, size) {
        container.setAttribute("data-saved", name + " " + size);
      });
    }

    // ---- Language.
    function applyTexts() {
      L = TEXTS[lang];
      if (ownsTitle) document.documentElement.lang = lang;
      TEXTS.apply(container, lang);
      container.setAttribute("data-lang", lang);
      playback.setTexts(L);
      if (main) {
        describe();
        chart.draw(L);
        moved(playback.at());
      } else {
        $("title").textContent = L.noFile;
        if (ownsTitle) document.title = L.noFile;
      }
      showMessage();
      emit("language", lang);
    }

    // ---- Controls.
    function unfocus(e) { if (e.currentTarget.blur) e.currentTarget.blur(); }
    $("play").addEventListener("click", function (e) { unfocus(e); playback.toggle(); });
    $("save").addEventListener("click", function (e) { unfocus(e); savePicture(); });
    $("lang").addEventListener("click", function (e) { unfocus(e); lang = lang === "ru" ? "en" : "ru"; applyTexts(); });
    container.querySelectorAll("button[data-view]").forEach(function (b) {
      // A clicked button gives the focus back, so that the space bar plays
      // instead of clicking it again.
      b.addEventListener("click", function (e) { unfocus(e); setView(b.getAttribute("data-view")); });
    });
    window.addEventListener("keydown", function (e) {
      if (e.key !== " " || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      playback.toggle();
    });
    window.addEventListener("keyup", function (e) { if (e.key === " ") e.preventDefault(); });
    [["file", false], ["reffile", true]].forEach(function (p) {
      $(p[0]).addEventListener("change", function () {
        var f = this.files && this.files[0];
        if (f) open(f, p[1]);
        this.value = "";
      });
    });
    container.addEventListener("dragover", function (e) { e.preventDefault(); stage.classList.add("drop"); });
    container.addEventListener("dragleave", function () { stage.classList.remove("drop"); });
    container.addEventListener("drop", function (e) {
      e.preventDefault();
      stage.classList.remove("drop");
      var files = e.dataTransfer && e.dataTransfer.files;
      if (!files || !files.length) return;
      open(files[0], false);
      if (files.length > 1) open(files[1], true);
    });
    if (options.fragment) window.addEventListener("hashchange", function () {
      var f = T.parseFragment(location.hash);
      if (f.lang && f.lang !== lang) { lang = f.lang; applyTexts(); }
      if (f.view) setView(f.view);
      if (f.at !== undefined && main && !growing) playback.setAt(Math.round(f.at * (main.t.n - 1)));
    });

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
      picture: picture
    };
  }

  return { create: create };
})();
