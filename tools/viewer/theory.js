/* A run of pole set against the theory of its fields: what the answers
 * say the motion should be, beside what the trajectory shows.
 *
 * The program's constants, stated here once for every page and tool:
 *   PoleTheory.CONSTANTS = { q: -1.6, m: 9.11, ke: 9, kb: 30 }
 *
 * The run's inputs, from its answers (as the program reads them: piped,
 * one number after another across blanks and lines; or typed, a line an
 * answer, a refused line asked again):
 *   PoleTheory.parseAnswers("1\n1 0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n")
 *     -> { ok: true, inputs: { model: 1, V: [1, 0, 0.05], B: [0, 0, 1], E: [0, 0, 0],
 *                              X: [0, 0, 0], T: 107, dt: 0.05 } }
 *   model 2 has X, S (the E source), V, B; model 3 X, S, M (the B source),
 *   V and exps [a, b, c, d, e, f]; every model T and dt.
 *   PoleTheory.parseAnswers(lines.join("\n"), { typed: true })   the lines a
 *       person typed (the page's typed run)
 *   -> { ok: false, why: "menu" }    the menu left (0 or below)
 *   -> { ok: false, why: "ended" }   the answers end, or hold one the
 *      program refuses (piped: "1,0,0", a decimal comma), before a run
 *
 * The run against the theory:
 *   var c = PoleTheory.compare(inputs, positions)
 *   positions: PoleTrajectory.read's result ({ xyz, finite, n }) or a
 *     Float64Array of x, y, z a position; position i (line i + 1 of the
 *     file) is the one after i + 1 steps, at the time (i + 1)·dt; the start
 *     X, at time 0, comes from the inputs
 *   -> { rows, sentences, energy, window }
 *   rows: [{ key, label: { ru, en }, unit, theory, measured, relDiff, note }]
 *     theory and measured numbers, or null where the quantity is not
 *     defined (then note says why); relDiff = (measured − theory)/|theory|,
 *     null where either is null or theory is 0; unit { ru, en } or
 *     undefined (the program's own units have no names); note { ru, en } or
 *     undefined. For the gyration example (rounded):
 *       { key: "omega", label: { en: "gyration frequency ω = |q|·|B|/m", ru: ... },
 *         theory: 0.175631, measured: 0.175627, relDiff: -2.6e-5, note: ... }
 *     keys: omega, period, period.1 ... (turn by turn), radius, radius.1 ...,
 *     pitch, drift, gain, gainRun; for a field with a potential energy0,
 *     energyEnd, energyChange.
 *   sentences: [{ ru, en }]: what the rows mean, what halving the step does
 *   energy: null, or { t: Float64Array, total: Float64Array, k, start } the
 *     total energy (kinetic + q·potential) over the run, at most
 *     ENERGY_POINTS samples, for a chart (NaN where a position lies on the
 *     source point); start the theory's value at t = 0
 *   window: the steps k over which velocities are taken from positions
 *     (|P(i+k) − P(i−k)|/(2k·dt)), so that the file's six digits do not
 *     show in them (see roundingWindow)
 *
 *   PoleTheory.format(0.17563117) -> "0.175631"   six significant digits
 *   PoleTheory.formatRel(-2.61e-5) -> "−2.610e-5"
 *
 * Works as a CommonJS module (node) and as a browser global, PoleTheory. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleTheory = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // Charge, mass, and the coefficients of the electric and the magnetic
  // source, in the program's own units.
  const CONSTANTS = Object.freeze({ q: -1.6, m: 9.11, ke: 9, kb: 30 });
  const ENERGY_POINTS = 2000;
  const TURNS_LISTED = 4;          // turns listed one by one (the first ones and the last)

  // ---- Vectors as arrays of three.
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const scale = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
  const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
  const norm = (a) => Math.hypot(a[0], a[1], a[2]);
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

  // ---- The answers.
  // A number as C++ stream extraction reads it from text at i: an optional
  // sign, digits with at most one point, an optional exponent; the number
  // and where it ends, or null when none starts there.
  const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;
  const INTEGER = /^[+-]?\d+/;

  // Piped: the answers one after another across blanks and line ends; a
  // number ends where its text cannot go on, and the rest is the next
  // answer's. A comma, semicolon or bracket after a number is refused, as
  // the program refuses it.
  function PipedReader(text) { this.s = text.replace(/^\uFEFF/, ""); this.i = 0; }
  PipedReader.prototype.next = function (re) {
    const rest = this.s.slice(this.i), blank = /^\s*/.exec(rest)[0].length;
    const m = re.exec(rest.slice(blank));
    if (!m) return null;
    const after = rest.charAt(blank + m[0].length);
    if (/[,;()]/.test(after)) return null;
    this.i += blank + m[0].length;
    return Number(m[0]);
  };
  PipedReader.prototype.numbers = function (count) {
    const out = [];
    for (let j = 0; j < count; j++) {
      const v = this.next(NUMBER);
      if (v === null) return null;
      out.push(v);
    }
    return out;
  };
  PipedReader.prototype.menu = function () { return this.next(INTEGER); };
  PipedReader.prototype.time = function () { const v = this.numbers(1); return v === null ? null : v[0]; };
  PipedReader.prototype.confirm = function () { return true; };

  // Typed: a line holds an answer and nothing else; a line that cannot be
  // that answer (a word, extra numbers, commas) is asked again, the whole
  // vector with it; a vector may be spread over several lines. Look-alike
  // characters are read as the program reads them.
  function plainLine(line) {
    return String(line).replace(/[\u2212\u2010-\u2015\uFE63\uFF0D]/g, "-")
      .replace(/[\u00A0\u2000-\u200A\u202F\u205F\u3000]/g, " ")
      .replace(/[\u200B-\u200D\u2060\uFEFF\u00AD]/g, "")
      .replace(/[\uFF10-\uFF19]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xFF10 + 48))
      .split(/[ \t]+/).filter((w) => w !== "")
      .map((w) => (/\d/.test(w) ? w.replace(/\u0435/g, "e") : w));
  }
  function TypedReader(text) { this.lines = String(text).replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n").split("\n"); this.at = 0; }
  TypedReader.prototype.line = function () { return this.at < this.lines.length ? plainLine(this.lines[this.at++]) : null; };
  TypedReader.prototype.numbers = function (count) {
    for (;;) {
      const out = [];
      while (out.length < count) {
        const words = this.line();
        if (words === null) return null;
        if (words.length === 0) continue;
        if (words.length > count - out.length || !words.every((w) => /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(w))) break;
        words.forEach((w) => out.push(Number(w)));
      }
      if (out.length === count) return out;
    }
  };
  TypedReader.prototype.menu = function () {
    for (;;) {
      const words = this.line();
      if (words === null) return null;
      if (words.length === 1 && /^[+-]?\d+[.)]?$/.test(words[0])) return parseInt(words[0], 10);
    }
  };
  TypedReader.prototype.time = function (positive) {
    for (;;) {
      const v = this.numbers(1);
      if (v === null) return null;
      if (positive ? v[0] > 0 : v[0] >= 0) return v[0];
    }
  };
  // A huge run asks "Продолжить? [д/н]": yes, no, or asked again.
  TypedReader.prototype.confirm = function () {
    for (;;) {
      const words = this.line();
      if (words === null) return null;
      const w = words.join(" ").toLowerCase();
      if (/^(д|да|yes)$/.test(w)) return true;
      if (/^(н|нет|n|no)$/.test(w)) return false;
    }
  };

  const HUGE_LINES = 10000000, MAX_STEPS = 2147483647;

  function parseAnswers(text, options) {
    const typed = !!(options && options.typed);
    const r = typed ? new TypedReader(text) : new PipedReader(String(text));
    let model;
    for (;;) {
      model = r.menu();
      if (model === null) return { ok: false, why: "ended" };
      if (model < 1) return { ok: false, why: "menu" };
      if (model <= 3) break;
    }
    const inp = { model: model };
    const vec = (name) => { const v = r.numbers(3); if (v === null) return false; inp[name] = v; return true; };
    if (model === 1) {
      if (!vec("V") || !vec("B") || !vec("E") || !vec("X")) return { ok: false, why: "ended" };
    } else {
      // The start may not lie on a source point: the prompts come again.
      for (;;) {
        if (!vec("X") || !vec("S")) return { ok: false, why: "ended" };
        if (model === 3 && !vec("M")) return { ok: false, why: "ended" };
        if (!same(inp.X, inp.S) && (model === 2 || !same(inp.X, inp.M))) break;
      }
      if (!vec("V")) return { ok: false, why: "ended" };
      if (model === 2 && !vec("B")) return { ok: false, why: "ended" };
      if (model === 3) {
        const e = r.numbers(6);
        if (e === null) return { ok: false, why: "ended" };
        inp.exps = e;
      }
    }
    for (;;) {
      const T = r.time(false);
      if (T === null) return { ok: false, why: "ended" };
      const dt = r.time(true);
      if (dt === null) return { ok: false, why: "ended" };
      // Piped, the program takes any time and step (a step count that is
      // not positive runs no step).
      if (!typed) { inp.T = T; inp.dt = dt; break; }
      const steps = Math.floor(T / dt + 1);
      if (steps > MAX_STEPS) continue;
      if (steps + 1 > HUGE_LINES) {
        const yes = r.confirm();
        if (yes === null) return { ok: false, why: "ended" };
        if (!yes) continue;
      }
      inp.T = T; inp.dt = dt;
      break;
    }
    return { ok: true, inputs: inp };
  }

  // ---- The positions.
  // The run as P_j, j = 0 .. N: P_0 the start X (time 0), P_j the file's
  // position j - 1 (time j·dt); only the finite stretch from the start.
  function pathOf(inputs, positions) {
    let xyz, finite = null, n;
    if (positions instanceof Float64Array || Array.isArray(positions)) { xyz = positions; n = Math.floor(positions.length / 3); }
    else { xyz = positions.xyz; finite = positions.finite; n = positions.n; }
    let end = n;
    for (let i = 0; i < n; i++) {
      const a = xyz[3 * i], b = xyz[3 * i + 1], c = xyz[3 * i + 2];
      // x − x is 0 for a finite x only.
      if ((finite && !finite[i]) || a - a !== 0 || b - b !== 0 || c - c !== 0) { end = i; break; }
    }
    const p = new Float64Array(3 * (end + 1));
    p.set(inputs.X, 0);
    for (let i = 0; i < 3 * end; i++) p[3 + i] = xyz[i];
    return { p: p, N: end, blownUp: end < n };
  }
  const at = (p, j) => [p[3 * j], p[3 * j + 1], p[3 * j + 2]];
  // P at a place between two positions, on the line between them.
  function between(p, s, N) {
    const j = Math.max(0, Math.min(N - 1, Math.floor(s))), f = s - j, a = at(p, j), b = at(p, Math.min(N, j + 1));
    return [a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])];
  }

  // The half of the last digit of a coordinate as the file writes it (six
  // significant digits): how far a value read may lie from the true one.
  function roundingOf(v) {
    const a = Math.abs(v);
    if (!(a > 0) || !isFinite(a)) return 0;
    return 0.5 * Math.pow(10, Math.floor(Math.log10(a)) - 5);
  }
  // The steps k that a difference of positions must span so that the
  // rounding of the file (eps, the largest half digit of its coordinates)
  // is at most rel of the distance moved (per, the mean step's length):
  // the rounding of two positions, up to 2·√3·eps, over k·per. At most
  // kmax (the motion's own change must not be smoothed away).
  //   roundingWindow(5e-6, 1.07e-4, 1e-3, 5000) -> 162
  function roundingWindow(eps, per, rel, kmax) {
    if (!(per > 0)) return Math.max(1, kmax);
    const k = Math.ceil(2 * Math.sqrt(3) * eps / (per * rel));
    return Math.max(1, Math.min(kmax, k));
  }
  // The largest of them over the file's positions: the largest
  // coordinate's.
  function rounding(p, N) {
    let big = 0;
    for (let i = 3; i < 3 * (N + 1); i++) { const a = Math.abs(p[i]); if (a > big) big = a; }
    return roundingOf(big);
  }
  function meanStep(p, N) { return N > 0 ? pathLength(p, N) / N : 0; }
  function pathLength(p, N) {
    let s = 0;
    for (let j = 0; j < N; j++) s += Math.hypot(p[3 * j + 3] - p[3 * j], p[3 * j + 4] - p[3 * j + 1], p[3 * j + 5] - p[3 * j + 2]);
    return s;
  }

  // ---- Texts.
  const tx = (ru, en) => ({ ru: ru, en: en });
  function format(v) {
    if (v === null || v === undefined || !isFinite(v)) return "—";
    if (v === 0) return "0";
    const s = v.toPrecision(6);
    return (s.indexOf("e") >= 0 ? s.replace(/\.?0+e/, "e") : s.indexOf(".") >= 0 ? s.replace(/\.?0+$/, "") : s).replace(/^-/, "−");
  }
  function formatRel(v) {
    if (v === null || v === undefined || !isFinite(v)) return "—";
    if (v === 0) return "0";
    const a = Math.abs(v), sign = v < 0 ? "−" : "+";
    return sign + (a >= 1e-3 && a < 1e3 ? a.toPrecision(4) : a.toExponential(3));
  }
  const pct = (v) => (100 * v).toPrecision(3) + " %";

  function row(key, label, theory, measured, note, unit) {
    const ok = (v) => v !== null && v !== undefined && isFinite(v);
    const th = ok(theory) ? theory : null, me = ok(measured) ? measured : null;
    const out = { key: key, label: label, theory: th, measured: me,
      relDiff: th !== null && me !== null && th !== 0 ? (me - th) / Math.abs(th) : null };
    if (unit) out.unit = unit;
    if (note) out.note = note;
    return out;
  }

  // ---- The uniform fields: gyration, drift, the step's energy gain.
  function uniform(inputs, path, out, win) {
    const C = CONSTANTS, B = inputs.B, E = inputs.E, V = inputs.V, dt = inputs.dt, p = path.p, N = path.N;
    const Bn = norm(B);
    if (!(Bn > 0)) {
      const why = tx("B = 0: частица не вращается, частота, период, радиус, шаг спирали и дрейф не определены.",
        "B = 0: the particle does not gyrate; frequency, period, radius, pitch and drift are not defined.");
      ["omega", "period", "radius", "pitch", "drift", "gain"].forEach((k) => out.rows.push(row(k, LABELS[k], null, null, why)));
      out.sentences.push(tx("Без магнитного поля шаг схемы точен для постоянной силы: полная энергия сохраняется.",
        "With no magnetic field the scheme's step is exact for a constant force: the total energy is kept."));
      return;
    }
    const b = scale(B, 1 / Bn), omega = Math.abs(C.q) * Bn / C.m, period = 2 * Math.PI / omega;
    const vd = scale(cross(E, B), 1 / (Bn * Bn)), Epar = dot(E, b), apar = C.q * Epar / C.m;
    const u0 = sub(V, vd), vpar = dot(V, b), uperp = sub(u0, scale(b, dot(u0, b))), vperp = norm(uperp);
    const rL = vperp / omega, wdt = omega * dt, g = 1 + wdt * wdt;
    // The scheme turns the velocity by atan(ω·dt) a step, not ω·dt: its
    // period is 2π·dt/atan(ω·dt).
    const schemePeriod = 2 * Math.PI * dt / Math.atan(wdt);
    // A plane across B: e1, e2.
    const any = Math.abs(b[0]) < 0.9 ? [1, 0, 0] : [0, 1, 0];
    const e1 = scale(cross(b, any), 1 / norm(cross(b, any))), e2 = cross(b, e1);
    // The positions across B in the frame that moves with the drift.
    const w = new Float64Array(2 * (N + 1));
    // (Plain numbers in this loop and the next: they run over every
    // position of runs of millions.)
    const u1 = dot(vd, e1) * dt, u2 = dot(vd, e2) * dt;
    for (let j = 0; j <= N; j++) {
      const x = p[3 * j], y = p[3 * j + 1], z = p[3 * j + 2];
      w[2 * j] = x * e1[0] + y * e1[1] + z * e1[2] - j * u1;
      w[2 * j + 1] = x * e2[0] + y * e2[1] + z * e2[2] - j * u2;
    }
    // The direction of motion across B: the chord over k steps, whose
    // angle is the velocity's at its middle; unwrapped, it passes a whole
    // turn every period.
    const k = Math.max(1, Math.min(win, Math.floor(N / 8)));
    const chords = Math.max(0, N - k + 1);
    const turnsAt = [];          // places (in steps, of the chord's middle) where a turn ends
    let sweep = 0, prev = null, speed0 = 0, speed1 = 0;
    const chordAt = (j) => [w[2 * (j + k)] - w[2 * j], w[2 * (j + k) + 1] - w[2 * j + 1]];
    let total = 0;
    if (vperp > 0 && chords > 1) {
      for (let j = 0; j < chords; j++) {
        const a = Math.atan2(w[2 * (j + k) + 1] - w[2 * j + 1], w[2 * (j + k)] - w[2 * j]);
        if (prev !== null) {
          let d = a - prev;
          if (d > Math.PI) d -= 2 * Math.PI; else if (d < -Math.PI) d += 2 * Math.PI;
          const before = total;
          total += d;
          const tb = Math.floor(Math.abs(before) / (2 * Math.PI)), ta = Math.floor(Math.abs(total) / (2 * Math.PI));
          if (ta > tb && Math.abs(total) !== Math.abs(before)) {
            const f = (ta * 2 * Math.PI - Math.abs(before)) / (Math.abs(total) - Math.abs(before));
            turnsAt.push(j - 1 + f + k / 2);
          }
        }
        prev = a;
      }
      sweep = total;
      speed0 = Math.hypot(chordAt(0)[0], chordAt(0)[1]) / (k * dt);
      speed1 = Math.hypot(chordAt(chords - 1)[0], chordAt(chords - 1)[1]) / (k * dt);
    }
    const start = k / 2;          // the first chord's middle: where turn 1 starts
    const bounds = [start].concat(turnsAt), turns = turnsAt.length;
    const measuredOmega = chords > 1 && vperp > 0 ? Math.abs(sweep) / ((chords - 1) * dt) : null;
    const short = turns === 0 ? tx("Расчёт короче одного оборота (" + N + " шагов, оборот ≈ " + Math.round(schemePeriod / dt) + "): по траектории не измерить.",
      "The run is shorter than one turn (" + N + " steps, a turn ≈ " + Math.round(schemePeriod / dt) + "): not measured from the trajectory.") : null;

    out.rows.push(row("omega", LABELS.omega, omega, measuredOmega,
      vperp > 0 ? tx("измерено: поворот направления движения поперёк B за расчёт; схема поворачивает на atan(ω·Δt) за шаг",
        "measured: the turn of the direction of motion across B over the run; the scheme turns by atan(ω·Δt) a step")
        : tx("скорость поперёк B (в системе дрейфа) равна нулю: вращения нет", "no velocity across B (in the drift's frame): no gyration")));
    const periods = [];
    for (let t = 1; t <= turns; t++) periods.push((bounds[t] - bounds[t - 1]) * dt);
    const meanPeriod = turns ? (bounds[turns] - bounds[0]) * dt / turns : null;
    out.rows.push(row("period", LABELS.period, period, meanPeriod,
      short || tx("среднее за " + turns + " об.; схема даёт 2π·Δt/atan(ω·Δt) = " + format(schemePeriod),
        "mean over " + turns + " turn(s); the scheme gives 2π·Δt/atan(ω·Δt) = " + format(schemePeriod))));
    // The radius of each turn: the mean distance of its positions from
    // their middle (the turn's centre), beside v⊥/ω with v⊥ grown as the
    // scheme grows it, √(1 + (ω·Δt)²) a step, averaged over the turn.
    const radii = [], theoryRadii = [], centres = [], mids = [];
    for (let t = 1; t <= turns; t++) {
      const a = Math.ceil(bounds[t - 1]), z = Math.floor(bounds[t]);
      let cx = 0, cy = 0, cl = [0, 0, 0], cnt = 0;
      for (let j = a; j < z && j <= N; j++) { cx += w[2 * j]; cy += w[2 * j + 1]; cl[0] += p[3 * j]; cl[1] += p[3 * j + 1]; cl[2] += p[3 * j + 2]; cnt++; }
      cx /= cnt; cy /= cnt;
      let rs = 0, grow = 0, gj = Math.pow(g, a / 2);
      const sg = Math.sqrt(g);
      for (let j = a; j < z && j <= N; j++) { rs += Math.hypot(w[2 * j] - cx, w[2 * j + 1] - cy); grow += gj; gj *= sg; }
      radii.push(rs / cnt); theoryRadii.push(rL * grow / cnt);
      centres.push(scale(cl, 1 / cnt)); mids.push((a + z - 1) / 2);
    }
    out.rows.push(row("radius", LABELS.radius, rL, turns ? radii[0] : null,
      short || tx("измерено: средний радиус первого оборота; радиус растёт с энергией, √(1 + (ω·Δt)²) за шаг",
        "measured: the mean radius of the first turn; the radius grows with the energy, √(1 + (ω·Δt)²) a step")));
    listTurns(turns).forEach((t) => {
      out.rows.push(row("period." + t, LABELS.periodTurn(t), schemePeriod, periods[t - 1],
        t === 1 ? tx("теория: период схемы 2π·Δt/atan(ω·Δt)", "theory: the scheme's period 2π·Δt/atan(ω·Δt)") : undefined));
      out.rows.push(row("radius." + t, LABELS.radiusTurn(t), theoryRadii[t - 1], radii[t - 1],
        t === 1 ? tx("теория: v⊥/ω при росте энергии схемы, в среднем за оборот", "theory: v⊥/ω with the scheme's energy gain, mean over the turn") : undefined));
    });
    // The pitch: the way along B over the first whole turn.
    let pitchTh = null, pitchMe = null;
    if (turns) {
      const ta = bounds[0] * dt;
      pitchTh = (vpar + apar * ta) * period + 0.5 * apar * period * period;
      pitchMe = dot(sub(between(p, bounds[1], N), between(p, bounds[0], N)), b);
    }
    out.rows.push(row("pitch", LABELS.pitch, turns ? pitchTh : vpar * period, pitchMe,
      short || (Epar !== 0 ? tx("с E вдоль B: v∥ растёт, шаг спирали первого оборота v∥·T + q·E∥·T²/(2m)",
        "with E along B, v∥ grows: the first turn's pitch v∥·T + q·E∥·T²/(2m)")
        : vpar === 0 ? tx("v∥ = 0: частица не движется вдоль B", "v∥ = 0: the particle does not move along B") : undefined)));
    // The drift: the turns' centres move with it.
    const vdn = norm(vd);
    let driftMe = null, side = null;
    if (turns >= 2) {
      const dv = scale(sub(centres[turns - 1], centres[0]), 1 / ((mids[turns - 1] - mids[0]) * dt));
      const across = sub(dv, scale(b, dot(dv, b)));
      driftMe = vdn > 0 ? dot(across, scale(vd, 1 / vdn)) : norm(across);
      side = vdn > 0 ? norm(sub(across, scale(vd, dot(across, vd) / (vdn * vdn)))) : null;
    }
    out.rows.push(row("drift", LABELS.drift, vdn, driftMe,
      turns < 2 ? (short || tx("дрейф измеряется по центрам двух оборотов: в расчёте один", "the drift is measured from the centres of two turns: the run has one"))
        : vdn > 0 ? tx("E×B/B² = (" + vd.map(format).join("; ") + "); измерено: движение центров оборотов вдоль него (поперёк: " + format(side) + ")",
          "E×B/B² = (" + vd.map(format).join("; ") + "); measured: the turns' centres moving along it (sideways: " + format(side) + ")")
          : tx("E×B = 0: дрейфа нет; измерено: скорость центров оборотов поперёк B", "E×B = 0: no drift; measured: the speed of the turns' centres across B")));
    // The energy across B in the drift's frame grows by 1 + (ω·Δt)² a
    // step: measured from the speed across B at the start and at the end.
    let gainMe = null, gainRunMe = null, span = chords - 1;
    if (vperp > 0 && span > 0 && speed0 > 0) {
      const ratio = (speed1 / speed0) * (speed1 / speed0);
      gainRunMe = ratio - 1;
      gainMe = Math.pow(ratio, 1 / span) - 1;
    }
    out.rows.push(row("gain", LABELS.gain, vperp > 0 ? wdt * wdt : null, gainMe,
      vperp > 0 ? tx("энергия движения поперёк B в системе дрейфа; измерено по скорости из положений (" + k + " шагов) в начале и в конце",
        "the energy of the motion across B in the drift's frame; measured from the speed taken from positions (" + k + " steps) at the start and the end")
        : tx("скорость поперёк B равна нулю: энергия не растёт", "no velocity across B: no energy gain")));
    out.rows.push(row("gainRun", LABELS.gainRun, vperp > 0 && span > 0 ? Math.pow(g, span) - 1 : null, gainRunMe,
      vperp > 0 && span > 0 ? tx("за " + span + " шагов", "over " + span + " steps")
        : vperp > 0 ? tx("расчёт слишком короток, чтобы взять скорость в начале и в конце", "the run is too short to take the speed at its start and its end")
          : tx("скорость поперёк B равна нулю: энергия не растёт", "no velocity across B: no energy gain")));
    const G = Math.pow(g, N) - 1, G2 = Math.pow(1 + wdt * wdt / 4, 2 * N) - 1;
    out.sentences.push(tx(
      "Явный шаг умножает энергию вращения на 1 + (ω·Δt)² = 1 + " + format(wdt * wdt) + " за шаг, за расчёт на " + pct(G) +
      ". Вдвое меньший шаг даёт вчетверо меньший прирост за шаг при вдвое большем числе шагов: за то же время " + pct(G2) + ", примерно вдвое меньше.",
      "The explicit step multiplies the energy of gyration by 1 + (ω·Δt)² = 1 + " + format(wdt * wdt) + " a step, by " + pct(G) +
      " over the run. Half the step gains a quarter as much a step over twice the steps: " + pct(G2) + " over the same time, about half."));
  }
  // The turns listed one by one: the first ones and the last.
  function listTurns(turns) {
    const out = [];
    for (let t = 1; t <= turns; t++) if (t <= TURNS_LISTED - 1 || t === turns) out.push(t);
    return out;
  }

  // ---- The potential of the electric field, where it has one: q·φ(X).
  // Uniform E: φ = −E·X. A point source (model 2, and model 3 with all
  // three electric exponents n): E = ke·(X − S)·r^(n−1) = −∇φ with
  // φ = −ke·r^(n+1)/(n+1), or −ke·ln r for n = −1.
  function potential(inputs) {
    const C = CONSTANTS;
    if (inputs.model === 1) return (x) => -dot(inputs.E, x);
    let n;
    if (inputs.model === 2) n = -1;
    else if (inputs.exps[0] === inputs.exps[1] && inputs.exps[1] === inputs.exps[2]) n = inputs.exps[0];
    else return null;
    const S = inputs.S;
    if (n === -1) return (x) => -C.ke * Math.log(norm(sub(x, S)));
    return (x) => -C.ke * Math.pow(norm(sub(x, S)), n + 1) / (n + 1);
  }

  // The total energy, kinetic + q·φ, along the run. The velocity from
  // positions k steps apart (k beats the file's rounding), by the central
  // difference of fourth order,
  //   v(j) = (8·(P(j+k) − P(j−k)) − (P(j+2k) − P(j−2k)))/(12·k·dt),
  // whose error from the path's bending falls as (k·dt)⁴: a plain chord
  // over 2k steps would shorten the speed by (turn over 2k steps)²/24.
  function energy(inputs, path, out, k) {
    const C = CONSTANTS, phi = potential(inputs), p = path.p, N = path.N, dt = inputs.dt;
    if (!phi) {
      out.sentences.push(tx("Показатели степени электрического поля не равны: у поля нет потенциала, полная энергия не определена.",
        "The electric field's exponents differ: the field has no potential, and the total energy is not defined."));
      return;
    }
    const kinetic0 = 0.5 * C.m * dot(inputs.V, inputs.V), E0 = kinetic0 + C.q * phi(inputs.X);
    const lo = 2 * k, hi = N - 2 * k;
    if (hi < lo) {
      const why = tx("расчёт короче " + (4 * k) + " шагов: скорость по положениям не взять", "the run is shorter than " + (4 * k) + " steps: no velocity from the positions");
      out.rows.push(row("energy0", LABELS.energy0, E0, null, why));
      return;
    }
    const count = Math.min(ENERGY_POINTS, hi - lo + 1), t = new Float64Array(count), total = new Float64Array(count);
    let kmax = kinetic0;
    const valueAt = (j) => {
      const a = sub(at(p, j + k), at(p, j - k)), b = sub(at(p, j + 2 * k), at(p, j - 2 * k));
      const v = scale(sub(scale(a, 8), b), 1 / (12 * k * dt)), kin = 0.5 * C.m * dot(v, v);
      if (kin > kmax) kmax = kin;
      const e = kin + C.q * phi(at(p, j));
      return isFinite(e) ? e : NaN;
    };
    for (let i = 0; i < count; i++) {
      const j = count > 1 ? lo + Math.round(i * (hi - lo) / (count - 1)) : lo;
      t[i] = j * dt; total[i] = valueAt(j);
    }
    // The first and the last value that are numbers (a position on the
    // source point has no potential).
    let first = 0, last = count - 1;
    while (first < count && isNaN(total[first])) first++;
    while (last > first && isNaN(total[last])) last--;
    if (first >= count) {
      out.rows.push(row("energy0", LABELS.energy0, E0, null, tx("потенциал в положениях не определён", "the potential is not defined at the positions")));
      return;
    }
    const how = tx("скорость по положениям через " + k + " и " + (2 * k) + " шагов", "the velocity from positions " + k + " and " + (2 * k) + " steps apart");
    out.rows.push(row("energy0", LABELS.energy0, E0, total[first],
      tx("теория: t = 0; измерено: t = " + format(t[first]) + ", " + how.ru, "theory: t = 0; measured: t = " + format(t[first]) + ", " + how.en)));
    out.rows.push(row("energyEnd", LABELS.energyEnd, E0, total[last],
      tx("t = " + format(t[last]) + "; точное движение сохраняет энергию", "t = " + format(t[last]) + "; the exact motion keeps the energy")));
    // The change, against the largest kinetic energy of the run where the
    // total is 0 (a start at rest in a uniform field).
    const ref = Math.abs(E0) > 0 ? Math.abs(E0) : kmax;
    const change = total[last] - total[first];
    out.rows.push(row("energyChange", LABELS.energyChange, 0, change,
      ref > 0 ? tx("относительно: " + formatRel(change / ref) + (Math.abs(E0) > 0 ? " от |E₀|" : " от наибольшей кинетической энергии"),
        "relative: " + formatRel(change / ref) + (Math.abs(E0) > 0 ? " of |E₀|" : " of the largest kinetic energy")) : undefined));
    out.energy = { t: t, total: total, k: k, start: E0 };
  }

  const LABELS = {
    omega: tx("частота вращения ω = |q|·|B|/m", "gyration frequency ω = |q|·|B|/m"),
    period: tx("период 2π/ω", "period 2π/ω"),
    radius: tx("ларморовский радиус v⊥/ω (в начале)", "Larmor radius v⊥/ω (at the start)"),
    periodTurn: (t) => tx("период, оборот " + t, "period, turn " + t),
    radiusTurn: (t) => tx("радиус, оборот " + t, "radius, turn " + t),
    pitch: tx("шаг спирали v∥·2π/ω", "pitch v∥·2π/ω"),
    drift: tx("скорость дрейфа |E×B|/B²", "drift velocity |E×B|/B²"),
    gain: tx("прирост энергии за шаг, (ω·Δt)²", "energy gain a step, (ω·Δt)²"),
    gainRun: tx("прирост энергии за расчёт", "energy gain over the run"),
    energy0: tx("полная энергия m·v²/2 + q·φ, начало", "total energy m·v²/2 + q·φ, start"),
    energyEnd: tx("полная энергия, конец", "total energy, end"),
    energyChange: tx("изменение полной энергии за расчёт", "change of the total energy over the run")
  };

  function compare(inputs, positions) {
    const path = pathOf(inputs, positions), N = path.N;
    const out = { rows: [], sentences: [], energy: null, window: 1 };
    if (!(inputs.dt > 0) || !isFinite(inputs.dt)) {
      out.sentences.push(tx("Шаг по времени не положителен: расчёт не сделал ни одного шага, сравнивать не с чем.",
        "The time step is not positive: the run made no step, and there is nothing to compare."));
      return out;
    }
    if (N < 1) {
      out.sentences.push(tx("В траектории нет ни одного конечного положения: сравнивать не с чем.",
        "The trajectory holds no finite position: nothing to compare."));
      return out;
    }
    const eps = rounding(path.p, N), per = meanStep(path.p, N);
    const k = roundingWindow(eps, per, 1e-4, Math.max(1, Math.floor(N / 200)));
    out.window = k;
    if (path.blownUp) out.sentences.push(tx("Траектория уходит в бесконечность после " + N + " шагов: сравниваются только они.",
      "The trajectory stops being finite after " + N + " steps: only those are compared."));
    if (inputs.model === 1) uniform(inputs, path, out, k);
    else if (inputs.model === 3) out.sentences.push(tx("Поля степенного закона неоднородны: частота, радиус и дрейф однородного поля к ним не относятся.",
      "The power-law fields are not uniform: the frequency, radius and drift of a uniform field do not apply."));
    energy(inputs, path, out, k);
    out.sentences.push(tx("Положения в файле записаны с шестью значащими цифрами; скорости взяты по " + k + " шагам, чтобы округление не сказывалось.",
      "The file holds positions to six significant digits; velocities are taken over " + k + " steps so that the rounding does not show."));
    return out;
  }

  return { CONSTANTS: CONSTANTS, ENERGY_POINTS: ENERGY_POINTS, parseAnswers: parseAnswers, compare: compare,
    roundingOf: roundingOf, roundingWindow: roundingWindow, format: format, formatRel: formatRel, LABELS: LABELS };
});
