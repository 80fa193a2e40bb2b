/* The page: a trajectory of pole in 3D (three.js), the chart of its step
 * lengths, playback, a second run as a reference, a picture to save.
 *
 * The numbers are the file's doubles until the last moment: the scene is
 * built in the frame of the axes' box, which maps into [-1, 1] on its
 * largest axis (see PoleTrajectory.axes), so that the graphics card's
 * single precision and its clip planes see the same few units whatever the
 * file's range, from 1e-300 to 1e300 and far from the origin. */
(function () {
  "use strict";
  var T = window.PoleTrajectory, TEXTS = window.PoleTexts;
  var $ = function (id) { return document.getElementById(id); };
  var body = document.body;
  var MAX_PATH = 200000;          // segments of the path; above, a uniform subset
  var PATH_WIDTH = 2.5;           // CSS pixels
  var REF_WIDTH = 1.25;
  var AXIS = "XYZ";

  // ---- Language: the browser's, or the fragment's, or the switch's.
  var frag = T.parseFragment(location.hash);
  var lang = frag.lang || (function () {
    var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "en"];
    for (var i = 0; i < list.length; i++) {
      if (/^ru\b/i.test(list[i])) return "ru";
      if (/^en\b/i.test(list[i])) return "en";
    }
    return "en";
  })();
  var L = TEXTS[lang];
  function applyTexts() {
    L = TEXTS[lang];
    document.documentElement.lang = lang;
    document.querySelectorAll("[data-t]").forEach(function (e) {
      var v = L[e.getAttribute("data-t")];
      if (typeof v === "string") e.textContent = v;
    });
    $("lang").textContent = L.langSwitch;
    $("lang").title = L.langTitle;
    $("stage").title = L.mouse;
    body.setAttribute("data-lang", lang);
    if (main) describe();
    if (state) setAt(at);
    $("play").textContent = playing ? L.pause : L.play;
  }

  // ---- Status: what a test or a person sees happened.
  var message = $("message");
  function setStatus(s) { body.setAttribute("data-status", s); }
  function say(text, kind) {
    message.className = kind || "";
    message.textContent = text;
    message.style.display = text ? "block" : "none";
  }

  // ---- Reading, in a worker when the browser gives one (a big file
  // does not freeze the page), else here; by the one reader either way.
  var workerUrl = null;
  function readerWorker() {
    try {
      if (!workerUrl) {
        var src = $("pole-trajectory").textContent + "\n" + "self.onmessage = " + String(function (e) {
          var d = e.data, input = d.text;
          if (d.file) input = new Uint8Array(new FileReaderSync().readAsArrayBuffer(d.file));
          var t0 = Date.now(), r = self.PoleTrajectory.read(input);
          r.ms = Date.now() - t0;
          if (r.ok) self.postMessage(r, [r.xyz.buffer, r.finite.buffer]); else self.postMessage(r);
        }) + ";\n";
        workerUrl = URL.createObjectURL(new Blob([src], { type: "text/javascript" }));
      }
      return new Worker(workerUrl);
    } catch (e) {
      return null;
    }
  }
  function readHere(payload, done) {
    if (payload.text !== undefined) { done(T.read(payload.text)); return; }
    payload.file.arrayBuffer().then(function (b) { done(T.read(new Uint8Array(b))); },
      function (e) { done({ ok: false, failed: String(e && e.message || e) }); });
  }
  // The page's data-reader attribute says which read the last file.
  function readRun(payload, done) {
    var w = readerWorker(), t0 = performance.now();
    var finish = function (where) {
      return function (r) { body.setAttribute("data-reader", where); r.readMs = Math.round(performance.now() - t0); done(r); };
    };
    if (!w) { readHere(payload, finish("page")); return; }
    w.onmessage = function (e) { w.terminate(); finish("worker")(e.data); };
    w.onerror = function (e) { e.preventDefault(); w.terminate(); readHere(payload, finish("page")); };
    w.postMessage(payload);
  }

  var main = null, ref = null;   // { name, t, steps }
  function open(payload, name, asRef) {
    if (!asRef) { setStatus("loading"); say(L.reading(name)); }
    readRun(payload, function (t) {
      if (!t.ok) {
        var why = t.failed ? L.cannotRead(name, t.failed) : L.notTrajectory(name, t.line, translateWhy(t.why));
        say(why, "error");
        setStatus("bad file: " + why);
        return;
      }
      var run = { name: name, t: t, steps: T.stepLengths(t.xyz, t.finite, t.n) };
      if (asRef) { ref = run; if (main) build(); } else { main = run; build(); }
    });
  }
  function translateWhy(why) {
    var k = why.indexOf(":");
    var head = k < 0 ? why : why.slice(0, k);
    return (L.why[head] || head) + (k < 0 ? "" : why.slice(k));
  }

  // ---- The scene.
  var stage = $("stage"), labelBox = $("labels");
  var renderer = null, scene = null, camera = null, controls = null;
  var state = null;              // what build() made for the current run
  var width = 1, height = 1, dpr = 1;
  function ensureRenderer() {
    if (renderer) return;
    renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    renderer.setClearColor(0x15161b);
    stage.insertBefore(renderer.domElement, stage.firstChild);
    camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.1, 20);
    if (window.ResizeObserver) new ResizeObserver(function () { resize(); }).observe(stage);
    else window.addEventListener("resize", resize);
  }
  function attr(g, name, array, size) {
    var b = new THREE.BufferAttribute(array, size);
    if (g.setAttribute) g.setAttribute(name, b); else g.addAttribute(name, b);
  }
  function plainLines(pts, colour, order) {
    var g = new THREE.BufferGeometry();
    attr(g, "position", new Float32Array(pts), 3);
    var m = new THREE.LineBasicMaterial({ color: colour, depthTest: false, depthWrite: false });
    var l = new THREE.LineSegments(g, m);
    l.renderOrder = order;
    l.frustumCulled = false;
    return l;
  }
  // Wide lines: one quad a segment (three.js's LineSegments2), as wide in
  // pixels as asked whatever the browser's limit for GL lines (one pixel).
  function wideLines(pos, col, widthCss, colour, order) {
    var g = new THREE.LineSegmentsGeometry();
    g.setPositions(pos);
    if (col) g.setColors(col);
    var m = new THREE.LineMaterial({ linewidth: widthCss * dpr, color: colour === undefined ? 0xffffff : colour,
      vertexColors: col ? THREE.VertexColors : THREE.NoColors, depthTest: order >= 0, depthWrite: order >= 0 });
    m.resolution.set(width * dpr, height * dpr);
    var l = new THREE.LineSegments2(g, m);
    l.frustumCulled = false;
    l.renderOrder = order;
    l.userData.css = widthCss;
    return l;
  }

  // The path's segments: from position i to position j of the file (the
  // uniform subset when there are too many), only where every position
  // from i to j is finite, so that a gap breaks the line.
  function segmentsOf(t, N, coloured) {
    var n = t.n, m = Math.min(n, MAX_PATH + 1), badBefore = new Int32Array(n + 1);
    for (var k = 0; k < n; k++) badBefore[k + 1] = badBefore[k] + (t.finite[k] ? 0 : 1);
    var pos = new Float32Array(6 * (m - 1)), col = coloured ? new Float32Array(6 * (m - 1)) : null, s = 0;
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

  var disc = null;
  function dot(p, rgb, size, order) {
    if (!disc) {
      var c = document.createElement("canvas"); c.width = c.height = 64;
      var g = c.getContext("2d"); g.fillStyle = "#fff";
      g.beginPath(); g.arc(32, 32, 30, 0, 2 * Math.PI); g.fill();
      disc = new THREE.CanvasTexture(c);
    }
    var geo = new THREE.BufferGeometry();
    attr(geo, "position", new Float32Array(p), 3);
    var pts = new THREE.Points(geo, new THREE.PointsMaterial({ color: rgb, size: size * dpr, sizeAttenuation: false,
      map: disc, alphaTest: 0.5, transparent: true, depthTest: false }));
    pts.frustumCulled = false;
    pts.renderOrder = order;
    pts.userData.css = size;
    scene.add(pts);
    return pts;
  }

  function build() {
    var t0 = performance.now();
    pause();
    ensureRenderer();
    var t = main.t, n = t.n;
    dpr = window.devicePixelRatio || 1;
    if (scene) disposeScene();
    scene = new THREE.Scene();
    labels = []; labelBox.textContent = "";
    var ext = T.extents(t.xyz, t.finite, n);
    $("title").textContent = main.name + ": " + L.summary(t);
    document.title = $("title").textContent;
    if (!ext) {
      state = null;
      renderer.clear();
      var why = L.nothing(main.name, L.noFinite);
      say(why, "error");
      setStatus("nothing to draw: " + why);
      drawChart();
      return;
    }
    say("");
    var ax = T.axes(ext);
    var N = normalised(t, ax);
    var seg = segmentsOf(t, N, true);
    var path = wideLines(seg.pos, seg.col, PATH_WIDTH, 0xffffff, 0);
    scene.add(path);
    var wides = [path];
    if (ref) {
      var rseg = segmentsOf(ref.t, normalised(ref.t, ax), false);
      var rl = wideLines(rseg.pos, null, REF_WIDTH, 0xc8c8d0, -1);
      scene.add(rl);
      wides.push(rl);
    }
    var first = -1, last = -1;
    for (var k = 0; k < n; k++) if (t.finite[k]) { if (first < 0) first = k; last = k; }
    var lowN = [0, 1, 2].map(function (a) { return T.normalise(ax, a, ax.lo[a]); });
    var highN = [0, 1, 2].map(function (a) { return T.normalise(ax, a, ax.hi[a]); });
    state = { ax: ax, N: N, n: n, first: first, last: last, lowN: lowN, highN: highN, wides: wides, dots: [],
      sampled: seg.sampled };
    state.dots.push(dot(N.subarray(3 * first, 3 * first + 3), 0x2ee66b, 13, 2));
    state.dots.push(dot(N.subarray(3 * last, 3 * last + 3), 0xff3b3b, 13, 2));
    state.marker = dot([N[3 * first], N[3 * first + 1], N[3 * first + 2]], 0xffffff, 11, 3);
    state.dots.push(state.marker);
    buildFrame();
    describe();
    posSlider.max = n - 1;
    speedSlider.value = Math.round(1000 * Math.log(Math.max(1, Math.min(maxRate(), n / 20))) / Math.log(maxRate()));
    showRate();
    body.setAttribute("data-build-ms", Math.round(performance.now() - t0));
    body.setAttribute("data-read-ms", t.readMs || 0);
    var f = T.parseFragment(location.hash);
    setView(f.view || view);
    setAt(f.at !== undefined ? Math.round(f.at * (n - 1)) : 0);
    rendered = false;
    draw();
  }
  function disposeScene() {
    scene.traverse(function (o) {
      if (o.geometry) o.geometry.dispose();
      if (o.material) o.material.dispose();
    });
  }

  // The box's frame: axes on three edges, chosen so that their labels
  // keep apart in every view (X along the front bottom edge, Y along the
  // bottom edge on the right, Z up the front left edge), and the grid on
  // the box's low face across the axis along which the motion has the
  // least extent. Both are drawn before the path and leave no depth, so
  // neither hides it, not even in a view along the plane of a planar run.
  var frame = null;
  function buildFrame() {
    var s = state, low = s.lowN, high = s.highN, ax = s.ax;
    var EDGE = [[null, low[1], low[2]], [high[0], null, low[2]], [low[0], low[1], null]];
    s.onAxis = function (a, v) { var p = EDGE[a].slice(); p[a] = v; return p; };
    var ext = [0, 1, 2].map(function (a) { return ax.box[a][1] - ax.box[a][0]; });
    var flat = 2;
    for (var a = 0; a < 3; a++) if (ext[a] < ext[flat]) flat = a;
    var ga = (flat + 1) % 3, gb = (flat + 2) % 3;
    var tickN = function (a, t) { return T.normalise(ax, a, T.tickValue(ax.tick, t)); };
    function pt(a, va, b, vb, c, vc) { var p = [0, 0, 0]; p[a] = va; p[b] = vb; p[c] = vc; return p; }
    var gridPts = [], axisPts = [];
    var every = function (a) { return Math.max(1, Math.ceil(ext[a] / 40)); };
    for (var t = ax.box[ga][0]; t <= ax.box[ga][1]; t += every(ga))
      gridPts.push.apply(gridPts, pt(ga, tickN(ga, t), gb, low[gb], flat, low[flat]).concat(pt(ga, tickN(ga, t), gb, high[gb], flat, low[flat])));
    for (t = ax.box[gb][0]; t <= ax.box[gb][1]; t += every(gb))
      gridPts.push.apply(gridPts, pt(gb, tickN(gb, t), ga, low[ga], flat, low[flat]).concat(pt(gb, tickN(gb, t), ga, high[ga], flat, low[flat])));
    for (a = 0; a < 3; a++) axisPts.push.apply(axisPts, s.onAxis(a, low[a]).concat(s.onAxis(a, high[a])));
    frame = { grid: plainLines(gridPts, 0x3a3c46, -3), axes: plainLines(axisPts, 0xb8bac4, -2), flat: flat, ga: ga, gb: gb };
    scene.add(frame.grid);
    scene.add(frame.axes);
    // Labels: the ticks, the axis names, start and end.
    for (a = 0; a < 3; a++) {
      var step = every(a);
      for (t = ax.box[a][0]; t <= ax.box[a][1]; t += step) {
        var ends = t === ax.box[a][0] || t === ax.box[a][1];
        label(T.tickLabel(ax.tick, t), "", s.onAxis(a, tickN(a, t)), ends ? 3 : 4, a);
      }
      label(AXIS[a], "axis", s.onAxis(a, (low[a] + high[a]) / 2), 1, a).far = true;
    }
    s.startLabel = label(L.start, "mark", Array.from(s.N.subarray(3 * s.first, 3 * s.first + 3)), 0, -1, "#2ee66b");
    s.endLabel = label(L.end, "mark", Array.from(s.N.subarray(3 * s.last, 3 * s.last + 3)), 0, -1, "#ff6b6b");
    labels.sort(function (p, q) { return p.prio - q.prio; });
  }

  // Labels are HTML over the canvas, placed at their points every frame.
  // One that would overlap a label already placed, or not fit wholly in
  // the view, is hidden: labels never overlap and are never cut off.
  var labels = [];
  function label(text, cls, pos, prio, axis, colour) {
    var e = document.createElement("div");
    e.className = "lab " + cls; e.textContent = text;
    if (colour) e.style.color = colour;
    labelBox.appendChild(e);
    var l = { e: e, pos: new THREE.Vector3(pos[0], pos[1], pos[2]), prio: prio, axis: axis, w: 0, h: 0, shown: false,
      cls: cls, colour: colour };
    labels.push(l);
    return l;
  }
  function toScreen(v) {
    var p = v.clone().project(camera);
    return [(p.x + 1) / 2 * width, (1 - p.y) / 2 * height];
  }
  function placeLabels() {
    var s = state, centre = new THREE.Vector3(0, 0, 0), cs = toScreen(centre), placed = [];
    var axisDir = [0, 1, 2].map(function (a) {
      var p0 = s.onAxis(a, s.lowN[a]), p1 = s.onAxis(a, s.highN[a]);
      var s0 = toScreen(new THREE.Vector3(p0[0], p0[1], p0[2])), s1 = toScreen(new THREE.Vector3(p1[0], p1[1], p1[2]));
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
      var p = toScreen(l.pos), spots;
      if (l.axis >= 0) {
        var d = axisDir[l.axis];
        // An axis seen end-on says nothing: its labels are hidden.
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
  function hide(l) { l.e.style.display = "none"; l.shown = false; }

  // ---- Views: a direction to look from and the screen's up. The camera
  // is orthographic (a unit has one length on every axis, in every view)
  // and looks at the box's middle from outside its bounding sphere, with
  // the clip planes around that sphere: in the box's frame the scene is a
  // few units across whatever the file's range.
  var VIEWS = {
    "3d": { from: [0.62, -1, 0.72], up: [0, 0, 1] },
    xy: { from: [0, 0, 1], up: [0, 1, 0] },
    xz: { from: [0, -1, 0], up: [0, 0, 1] },
    yz: { from: [1, 0, 0], up: [0, 0, 1] }
  };
  var view = "3d", fit = [1, 1];
  function setView(name) {
    view = VIEWS[name] ? name : "3d";
    document.querySelectorAll("button[data-view]").forEach(function (b) {
      b.className = b.getAttribute("data-view") === view ? "on" : "";
    });
    if (!state) return;
    var V = VIEWS[view], s = state;
    if (controls) controls.dispose();
    camera.up.set(V.up[0], V.up[1], V.up[2]);
    var dir = new THREE.Vector3(V.from[0], V.from[1], V.from[2]).normalize();
    camera.position.copy(dir).multiplyScalar(6);
    camera.near = 0.1; camera.far = 12;
    camera.zoom = 1;
    camera.lookAt(0, 0, 0);
    camera.updateMatrixWorld();
    var inv = new THREE.Matrix4().getInverse(camera.matrixWorld);
    var mx = 0, my = 0;
    for (var q = 0; q < 8; q++) {
      var v = new THREE.Vector3(q & 1 ? s.highN[0] : s.lowN[0], q & 2 ? s.highN[1] : s.lowN[1],
        q & 4 ? s.highN[2] : s.lowN[2]).applyMatrix4(inv);
      mx = Math.max(mx, Math.abs(v.x)); my = Math.max(my, Math.abs(v.y));
    }
    fit = [mx, my];
    controls = new THREE.OrbitControls(camera, renderer.domElement);
    controls.screenSpacePanning = true;
    controls.addEventListener("change", draw);
    controls.update();
    resize();
  }
  function resize() {
    if (!renderer) return;
    width = Math.max(1, stage.clientWidth); height = Math.max(1, stage.clientHeight);
    dpr = window.devicePixelRatio || 1;
    renderer.setPixelRatio(dpr);
    renderer.setSize(width, height);
    labelBox.style.width = width + "px"; labelBox.style.height = height + "px";
    if (state) {
      // The box fills the view but for a margin for the labels: 80 CSS
      // pixels left and right, 46 above and below.
      var sx = Math.max(40, width - 160) / (2 * fit[0] || 1), sy = Math.max(40, height - 92) / (2 * fit[1] || 1);
      var px = Math.min(sx, sy);   // pixels a unit
      camera.left = -width / 2 / px; camera.right = width / 2 / px;
      camera.top = height / 2 / px; camera.bottom = -height / 2 / px;
      camera.updateProjectionMatrix();
      state.wides.forEach(function (l) { l.material.resolution.set(width * dpr, height * dpr); l.material.linewidth = l.userData.css * dpr; });
      state.dots.forEach(function (d) { d.material.size = d.userData.css * dpr; });
    }
    drawChart();
    draw();
  }

  // ---- Drawing, once a frame at most.
  var pending = false, rendered = false;
  function draw() {
    if (pending || !state) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      if (!state) return;
      renderer.render(scene, camera);
      placeLabels();
      if (!rendered) {
        rendered = true;
        var r = renderer.domElement.getBoundingClientRect();
        body.setAttribute("data-canvas", [r.left, r.top, r.width, r.height].map(Math.round).join(" "));
        body.setAttribute("data-ready-ms", Math.round(performance.now()));
        setStatus("rendered");
      }
    });
  }

  // ---- Playback: the marker steps through every position.
  var at = 0, playing = false, lastTime = 0;
  var posSlider = $("pos"), speedSlider = $("speed"), playButton = $("play"), readout = $("readout");
  function maxRate() { return Math.max(10, (main ? main.t.n : 10) / 4); }
  function rate() { return Math.pow(maxRate(), speedSlider.value / 1000); }
  function showRate() { var r = rate(); $("rate").textContent = L.rate(r < 10 ? r.toFixed(1) : Math.round(r)); }
  function setAt(k) {
    if (!state) return;
    var t = main.t, n = t.n;
    at = Math.min(Math.max(k, 0), n - 1);
    var j = Math.floor(at), N = state.N;
    var mp = state.marker.geometry.attributes.position;
    state.marker.visible = t.finite[j] === 1;
    if (t.finite[j]) { mp.setXYZ(0, N[3 * j], N[3 * j + 1], N[3 * j + 2]); mp.needsUpdate = true; }
    posSlider.value = j;
    body.setAttribute("data-at", j);
    var parts = [L.step(j + 1, n)];
    if (t.finite[j]) parts.push("(" + [0, 1, 2].map(function (a) { return T.short(t.xyz[3 * j + a]); }).join("; ") + ")");
    else parts.push(L.notFinite);
    if (j + 1 < n) parts.push(L.stepLength + " = " + T.short(main.steps[j]));
    if (ref) {
      var d = T.distanceAt(main.t, ref.t, j);
      parts.push(isNaN(d) ? L.refNone : L.refDistance + " = " + T.short(d));
    }
    readout.textContent = parts.join("  ·  ");
    drawChartMarker();
    draw();
  }
  function frameTick() {
    if (!playing) return;
    // The clock, not the frame's time stamp; a pause longer than a
    // quarter second (a hidden tab) does not jump the marker.
    var now = performance.now();
    var dt = lastTime ? Math.min(0.25, (now - lastTime) / 1000) : 0;
    lastTime = now;
    setAt(at + rate() * dt);
    if (at >= main.t.n - 1) { pause(); return; }
    requestAnimationFrame(frameTick);
  }
  function play() {
    if (!state) return;
    if (at >= main.t.n - 1) setAt(0);
    playing = true; lastTime = 0; playButton.textContent = L.pause;
    requestAnimationFrame(frameTick);
  }
  function pause() { playing = false; playButton.textContent = L.play; }

  // ---- The chart of |Δr| per step under the view, with the marker's step.
  var chart = $("chart"), chartImage = null, chartGeom = null;
  function chartSeries(steps, cols) {
    // For each pixel column the least and the greatest finite value, and
    // whether a step that is not finite falls there (the line breaks);
    // with fewer steps than columns most columns hold none.
    var lo = new Float64Array(cols).fill(NaN), hi = new Float64Array(cols).fill(NaN), m = steps.length;
    var gap = new Uint8Array(cols);
    for (var k = 0; k < m; k++) {
      var v = steps[k];
      var c = m > 1 ? Math.min(cols - 1, Math.floor(k / (m - 1) * (cols - 1) + 0.5)) : 0;
      if (!isFinite(v)) { gap[c] = 1; continue; }
      if (!(v >= lo[c])) lo[c] = v;
      if (!(v <= hi[c])) hi[c] = v;
    }
    return { lo: lo, hi: hi, gap: gap };
  }
  function drawChart() {
    var w = chart.clientWidth, h = chart.clientHeight, r = window.devicePixelRatio || 1;
    chart.width = Math.max(1, Math.round(w * r)); chart.height = Math.max(1, Math.round(h * r));
    var g = chart.getContext("2d", { willReadFrequently: true });
    g.setTransform(r, 0, 0, r, 0, 0);
    g.fillStyle = "#15161b"; g.fillRect(0, 0, w, h);
    chartImage = null; chartGeom = null;
    if (!main || main.t.n < 2) return;
    var right = 12, top = 20, bottom = 20, ph = Math.max(10, h - top - bottom);
    var runs = [main].concat(ref ? [ref] : []);
    // The range of the values, not from zero: the steady gain of an
    // explicit scheme is a small change on a large value. A range under a
    // ten-thousandth of the value (a constant speed, seen through the
    // file's rounding) is shown as that ten-thousandth.
    var ymin = Infinity, ymax = -Infinity;
    runs.forEach(function (run) {
      for (var k = 0; k < run.steps.length; k++) {
        var v = run.steps[k];
        if (v < ymin) ymin = v;
        if (v > ymax && v < Infinity) ymax = v;
      }
    });
    if (!(ymax >= ymin)) { ymin = 0; ymax = 1; }
    var mag = Math.max(Math.abs(ymin), Math.abs(ymax));
    if (ymax / 2 - ymin / 2 < 0.5e-4 * mag) {
      var mid = T.middle(ymin, ymax), halfw = 0.5e-4 * mag;
      ymin = mid - halfw; ymax = mid + halfw;
    }
    if (!(ymax > ymin)) { var pad = mag > 0 ? Math.max(mag / 10, Number.MIN_VALUE) : 1; ymin -= pad; ymax += pad; }
    var ytick = T.niceStep((ymax / 2 - ymin / 2) / 1.5);
    var kb = Math.floor(ymin / ytick), kt = Math.ceil(ymax / ytick);
    if (kt <= kb) kt = kb + 1;
    var ybot = T.tickValue(ytick, kb), ytop = T.tickValue(ytick, kt);
    g.font = "12px DejaVu Sans, Arial, sans-serif"; g.textBaseline = "middle";
    // The plot starts right of the widest label.
    var left = 24;
    for (var q = kb; q <= kt && q - kb < 20; q++) left = Math.max(left, g.measureText(T.tickLabel(ytick, q)).width + 12);
    left = Math.ceil(left);
    var pw = Math.max(10, w - left - right);
    var series = runs.map(function (run) { return chartSeries(run.steps, Math.round(pw)); });
    chart.setAttribute("data-left", left);
    g.fillStyle = "#c8c9d2"; g.textAlign = "left";
    g.fillText(L.chart + (ref ? "  ·  " + L.chartRef : ""), left, 9);
    // Differences of values near the largest double overflow: halved
    // there, and only there (halving loses the least subnormals).
    var Y = isFinite(ytop - ybot) ? function (v) { return top + ph - (v - ybot) / (ytop - ybot) * ph; }
      : function (v) { return top + ph - (v / 2 - ybot / 2) / (ytop / 2 - ybot / 2) * ph; };
    g.strokeStyle = "#2c2e38"; g.lineWidth = 1;
    g.textAlign = "right";
    // Labels at least 14 pixels apart (the steps a subnormal allows are
    // coarser than the ticks).
    for (var k = kb, lastY = Infinity; k <= kt && k - kb < 20; k++) {
      var y = Math.round(Y(T.tickValue(ytick, k))) + 0.5;
      if (!(lastY - y >= 14)) continue;
      lastY = y;
      g.beginPath(); g.moveTo(left, y); g.lineTo(left + pw, y); g.stroke();
      g.fillText(T.tickLabel(ytick, k), left - 6, y);
    }
    var n = main.t.n, xt = T.niceStep((n - 1) / 6);
    g.textAlign = "center"; g.textBaseline = "top";
    for (var s = 0; s <= n; s += xt) {
      var x = left + (Math.max(s, 1) - 1) / Math.max(1, n - 2) * pw;
      if (x > left + pw + 1) break;
      g.fillText(String(Math.max(1, s)), Math.min(Math.max(x, left + 10), left + pw - 10), top + ph + 3);
    }
    series.forEach(function (sr, i) {
      g.strokeStyle = i === 0 ? "#ffb347" : "#c8c8d0"; g.lineWidth = i === 0 ? 2 : 1.25;
      g.beginPath();
      var on = false;
      for (var c = 0; c < sr.lo.length; c++) {
        if (sr.gap[c]) on = false;
        if (isNaN(sr.lo[c])) continue;
        var x = left + c + 0.5;
        if (!on) g.moveTo(x, Y(sr.lo[c])); else g.lineTo(x, Y(sr.lo[c]));
        g.lineTo(x, Y(sr.hi[c]));
        on = true;
      }
      g.stroke();
    });
    chartGeom = { left: left, pw: pw, top: top, ph: ph, r: r };
    chartImage = g.getImageData(0, 0, chart.width, chart.height);
    drawChartMarker();
  }
  function drawChartMarker() {
    if (!chartImage || !main) return;
    var g = chart.getContext("2d"), c = chartGeom, n = main.t.n;
    g.putImageData(chartImage, 0, 0);
    var j = Math.min(Math.floor(at), n - 2);
    var x = Math.round(c.left + j / Math.max(1, n - 2) * c.pw) + 0.5;
    g.setTransform(c.r, 0, 0, c.r, 0, 0);
    g.strokeStyle = "#ffffff"; g.lineWidth = 1.5;
    g.beginPath(); g.moveTo(x, c.top); g.lineTo(x, c.top + c.ph); g.stroke();
  }
  function chartPick(e) {
    if (!chartGeom || !main) return;
    var r = chart.getBoundingClientRect(), f = (e.clientX - r.left - chartGeom.left) / chartGeom.pw;
    setAt(Math.round(Math.min(Math.max(f, 0), 1) * Math.max(0, main.t.n - 2)));
  }
  var chartDrag = false;
  chart.addEventListener("mousedown", function (e) { chartDrag = true; pause(); chartPick(e); });
  window.addEventListener("mousemove", function (e) { if (chartDrag) chartPick(e); });
  window.addEventListener("mouseup", function () { chartDrag = false; });

  // ---- What the side bar and the notes say.
  function describe() {
    var t = main.t, n = t.n;
    $("title").textContent = main.name + ": " + L.summary(t);
    document.title = $("title").textContent;
    var bar = $("bar");
    bar.textContent = "";
    var grad = document.createElement("div");
    grad.className = "grad";
    grad.style.background = "linear-gradient(to top, " + T.STOPS.map(T.cssColour).join(", ") + ")";
    bar.appendChild(grad);
    var barTick = function (step) {
      var e = document.createElement("div");
      e.className = "tick"; e.textContent = "— " + L.step(step, n).replace(/ (of|из) \d+$/, "");
      e.style.top = (100 - 100 * (n > 1 ? (step - 1) / (n - 1) : 0)) + "%";
      bar.appendChild(e);
    };
    barTick(1);
    if (n > 1) {
      var every = T.niceStep(n / 5);
      for (var st = every; st < n; st += every) if (st - 1 > 0.1 * n && n - st > 0.1 * n) barTick(st);
      barTick(n);
    }
    var notes = [];
    if (!state) { $("note").textContent = ""; return; }
    var stop = T.blowUp(t);
    var gaps = n - t.kept - (stop > 0 ? n - stop : 0);
    if (gaps > 0) notes.push(L.leftOut(gaps));
    if (state.sampled < n) notes.push(L.thinned(state.sampled, n));
    $("note").textContent = notes.join(" ");
    if (stop > 0) say(L.blowUp(stop + 1, n), "warn"); else if (message.className !== "error") say("");
    var ax = state.ax, f = frame.flat;
    $("gridtext").textContent = L.grid(AXIS[frame.ga] + AXIS[frame.gb], AXIS[f], T.tickLabel(ax.tick, ax.box[f][0]),
      T.tickLabel(ax.tick, 1)) + " " + L.units;
    if (ref) {
      $("refkey").hidden = false;
      $("refname").textContent = L.reference(ref.name, L.summary(ref.t));
    } else $("refkey").hidden = true;
    state.startLabel.e.textContent = L.start; state.endLabel.e.textContent = L.end;
    state.startLabel.w = state.endLabel.w = 0;
    // For a check of the rendering: the path's colour a tenth of the run
    // from its start and from its end.
    body.setAttribute("data-path-colours", [0.1, 0.9].map(function (x) { return T.cssColour(T.colourAt(x)); }).join(" "));
    drawChart();
  }

  // ---- Save picture: the view with its axes, labels, colour bar and
  // title, on a light background, as a PNG.
  function picture() {
    var s = state, r = dpr, W = Math.round(width * r), H = Math.round(height * r);
    var titleH = Math.round(34 * r), barW = Math.round(150 * r);
    var c = document.createElement("canvas");
    c.width = W + barW; c.height = H + titleH;
    var g = c.getContext("2d");
    g.fillStyle = "#ffffff"; g.fillRect(0, 0, c.width, c.height);
    // The scene in light colours, drawn once for the picture.
    var keep = [frame.grid.material.color.getHex(), frame.axes.material.color.getHex(), s.marker.material.color.getHex()];
    var refLine = s.wides[1];
    var keepRef = refLine ? refLine.material.color.getHex() : 0;
    renderer.setClearColor(0xffffff);
    frame.grid.material.color.setHex(0xd4d6de); frame.axes.material.color.setHex(0x50525c);
    s.marker.material.color.setHex(0x111111);
    if (refLine) refLine.material.color.setHex(0x606270);
    renderer.render(scene, camera);
    g.drawImage(renderer.domElement, 0, titleH, W, H);
    renderer.setClearColor(0x15161b);
    frame.grid.material.color.setHex(keep[0]); frame.axes.material.color.setHex(keep[1]);
    s.marker.material.color.setHex(keep[2]);
    if (refLine) refLine.material.color.setHex(keepRef);
    renderer.render(scene, camera);
    // Labels where the page shows them.
    g.textAlign = "center"; g.textBaseline = "middle";
    labels.forEach(function (l) {
      if (!l.shown) return;
      g.font = (l.cls === "axis" ? "bold " + 15 * r : l.cls === "mark" ? "bold " + 13 * r : 12 * r) + "px DejaVu Sans, Arial, sans-serif";
      g.fillStyle = l.cls === "mark" ? (l.colour === "#2ee66b" ? "#12863a" : "#c0271e") : l.cls === "axis" ? "#111" : "#333";
      g.fillText(l.e.textContent, l.x * r, titleH + l.y * r);
    });
    // Title.
    g.textAlign = "left"; g.fillStyle = "#111"; g.font = "bold " + 16 * r + "px DejaVu Sans, Arial, sans-serif";
    g.fillText($("title").textContent, 12 * r, titleH / 2, W + barW - 24 * r);
    // Colour bar.
    var bx = W + 16 * r, by = titleH + 30 * r, bh = Math.max(60 * r, H - 80 * r), bw = 20 * r;
    var grd = g.createLinearGradient(0, by + bh, 0, by);
    T.STOPS.forEach(function (st, i) { grd.addColorStop(i / (T.STOPS.length - 1), T.cssColour(st)); });
    g.fillStyle = grd; g.fillRect(bx, by, bw, bh);
    g.strokeStyle = "#555"; g.lineWidth = r; g.strokeRect(bx, by, bw, bh);
    g.fillStyle = "#111"; g.font = 12 * r + "px DejaVu Sans, Arial, sans-serif";
    g.fillText(L.colourStep, bx, by - 22 * r);
    $("bar").querySelectorAll(".tick").forEach(function (e) {
      g.fillText(e.textContent, bx + bw + 4 * r, by + bh * parseFloat(e.style.top) / 100);
    });
    return c;
  }
  function savePicture() {
    if (!state) return;
    var c = picture();
    c.toBlob(function (blob) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = main.name.replace(/\.[^.]*$/, "") + "-" + view + ".png";
      document.body.appendChild(a);
      a.click();
      a.remove();
      body.setAttribute("data-saved", a.download + " " + blob.size);
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    }, "image/png");
  }

  // ---- Controls.
  function unfocus(e) { if (e.currentTarget.blur) e.currentTarget.blur(); }
  playButton.addEventListener("click", function (e) { unfocus(e); if (playing) pause(); else play(); });
  posSlider.addEventListener("input", function () { setAt(Number(posSlider.value)); });
  speedSlider.addEventListener("input", showRate);
  $("save").addEventListener("click", function (e) { unfocus(e); savePicture(); });
  $("lang").addEventListener("click", function (e) { unfocus(e); lang = lang === "ru" ? "en" : "ru"; applyTexts(); });
  document.querySelectorAll("button[data-view]").forEach(function (b) {
    // A clicked button gives the focus back, so that the space bar plays
    // instead of clicking it again.
    b.addEventListener("click", function (e) { unfocus(e); setView(b.getAttribute("data-view")); });
  });
  window.addEventListener("keydown", function (e) {
    if (e.key !== " " || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    if (playing) pause(); else play();
  });
  window.addEventListener("keyup", function (e) { if (e.key === " ") e.preventDefault(); });
  function fileInput(id, asRef) {
    $(id).addEventListener("change", function () {
      var f = this.files && this.files[0];
      if (f) open({ file: f }, f.name, asRef);
      this.value = "";
    });
  }
  fileInput("file", false);
  fileInput("reffile", true);
  document.addEventListener("dragover", function (e) { e.preventDefault(); stage.classList.add("drop"); });
  document.addEventListener("dragleave", function () { stage.classList.remove("drop"); });
  document.addEventListener("drop", function (e) {
    e.preventDefault();
    stage.classList.remove("drop");
    var files = e.dataTransfer && e.dataTransfer.files;
    if (!files || !files.length) return;
    open({ file: files[0] }, files[0].name, false);
    if (files.length > 1) open({ file: files[1] }, files[1].name, true);
  });
  window.addEventListener("hashchange", function () {
    var f = T.parseFragment(location.hash);
    if (f.lang && f.lang !== lang) { lang = f.lang; applyTexts(); }
    if (f.view) setView(f.view);
    if (f.at !== undefined && main) setAt(Math.round(f.at * (main.t.n - 1)));
  });

  // ---- Start: the data in the page, or a page waiting for a file.
  applyTexts();
  var data = $("trajectory");
  if (data) open({ text: data.textContent }, data.getAttribute("data-name") || "Zapis.txt", false);
  else { setStatus("waiting"); say(L.dropHint); drawChart(); }
  window.poleViewer = { picture: function () { return picture().toDataURL("image/png"); } };
})();
