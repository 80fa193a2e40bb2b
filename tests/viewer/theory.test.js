// The run set against the theory: the answers read as the program reads
// them, the theory's numbers for the four examples against values worked
// out here by hand, and what is measured against a run of the scheme made
// here: node --test tests/viewer/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const P = require(path.join(__dirname, "..", "..", "tools", "viewer", "theory.js"));
const EXAMPLES = path.join(__dirname, "..", "..", "examples");

// The scheme of README.md ("The questions and the physics"), in doubles:
//   F = q·(E + V×B), V' = V + F·dt/m, X' = X + V·dt + 0.5·F·dt²/m,
// the field of choice 2 E = ke·(X − S)/r², of choice 3 with all exponents
// n: E = ke·(X − S)·r^(n−1) (B likewise with kb, M). The file's positions
// are X' to six significant digits; also the velocity after each step.
const q = -1.6, m = 9.11, ke = 9, kb = 30;
function simulate(inp) {
  let X = inp.X.slice(), V = inp.V.slice();
  const steps = Math.floor(inp.T / inp.dt + 1), dt = inp.dt;
  const file = new Float64Array(3 * steps), exact = new Float64Array(3 * steps), vel = new Float64Array(3 * steps);
  const power = (X, S, k, n) => {
    const d = [X[0] - S[0], X[1] - S[1], X[2] - S[2]], r = Math.hypot(d[0], d[1], d[2]);
    return d.map((c, i) => k * c * Math.pow(r, n[i] - 1));
  };
  for (let s = 0; s < steps; s++) {
    let E = inp.E, B = inp.B;
    if (inp.model === 2) E = power(X, inp.S, ke, [-1, -1, -1]);
    if (inp.model === 3) { E = power(X, inp.S, ke, inp.exps.slice(0, 3)); B = power(X, inp.M, kb, inp.exps.slice(3)); }
    const F = [q * (E[0] + V[1] * B[2] - V[2] * B[1]), q * (E[1] + V[2] * B[0] - V[0] * B[2]), q * (E[2] + V[0] * B[1] - V[1] * B[0])];
    X = X.map((x, i) => x + V[i] * dt + 0.5 * F[i] * dt * dt / m);
    V = V.map((v, i) => v + F[i] * dt / m);
    for (let i = 0; i < 3; i++) { exact[3 * s + i] = X[i]; file[3 * s + i] = Number(X[i].toPrecision(6)); vel[3 * s + i] = V[i]; }
  }
  return { file, exact, vel, steps };
}
const example = (name) => {
  const a = P.parseAnswers(fs.readFileSync(path.join(EXAMPLES, name + ".txt"), "utf8"));
  assert.equal(a.ok, true, name);
  return a.inputs;
};
const byKey = (c) => Object.fromEntries(c.rows.map((r) => [r.key, r]));
const near = (a, b, rel, what) => assert.ok(Math.abs(a - b) <= rel * Math.abs(b), `${what}: ${a} against ${b} (within ${rel})`);

test("the answers read as the program reads them", () => {
  // [text, typed, inputs or why]
  const g = { model: 1, V: [1, 0, 0.05], B: [0, 0, 1], E: [0, 0, 0], X: [0, 0, 0], T: 107, dt: 0.05 };
  const cases = [
    ["1\n1 0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n", false, g],
    ["\uFEFF1 1 0 0.05 0 0 1\n0 0 0 0 0 0 107 0.05", false, g],        // across blanks and lines, a BOM
    ["4\n1\n1 0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n", false, g],      // 4: the menu again
    ["1.5\n0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n", false, { ...g, V: [0.5, 0, 0.05] }],   // 1.5: choice 1, .5 the next answer
    ["0\n", false, "menu"],
    ["1\n1,0,0\n", false, "ended"],                                        // refused: nothing is run
    ["1\n1 0 0\n0 0 1\n", false, "ended"],
    // Choice 2: a start on the source is asked again, with the source.
    ["2\n0 0 0\n0 0 0\n1 0 0\n0 0 0\n0 1 0\n0 0 0\n20\n0.005\n", false,
      { model: 2, X: [1, 0, 0], S: [0, 0, 0], V: [0, 1, 0], B: [0, 0, 0], T: 20, dt: 0.005 }],
    ["3\n1 0 0\n0 0 0\n1 0 0\n1 0 0\n0 0 0\n0 0 100\n0 1 0\n-2 -2 -2\n-10 -10 -10\n6.25\n0.002\n", false,
      { model: 3, X: [1, 0, 0], S: [0, 0, 0], M: [0, 0, 100], V: [0, 1, 0], exps: [-2, -2, -2, -10, -10, -10], T: 6.25, dt: 0.002 }],
    // Typed: the session of docs/dialogue.md, each refused line asked again.
    [["1)", "1,0,0", "1 0 0", "0 0 1 5", "0 0", "1", "0 0 0", "0 0 0", "1", "0,01", "0.01"].join("\n"), true,
      { model: 1, V: [1, 0, 0], B: [0, 0, 1], E: [0, 0, 0], X: [0, 0, 0], T: 1, dt: 0.01 }],
    [["x", "1.", "\u22121 0 0", "0 0 1", "0 0 0", "0\u00A00 0", "-1", "5", "0", "-0.1", "0.05"].join("\n"), true,
      { model: 1, V: [-1, 0, 0], B: [0, 0, 1], E: [0, 0, 0], X: [0, 0, 0], T: 5, dt: 0.05 }],
    // A huge run asks first: no, then time and step again.
    [["1", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1e6", "0.01", "н", "1", "0.5"].join("\n"), true,
      { model: 1, V: [1, 0, 0], B: [0, 0, 1], E: [0, 0, 0], X: [0, 0, 0], T: 1, dt: 0.5 }],
    [["2", "1 0 0"].join("\n"), true, "ended"],
  ];
  for (const [text, typed, want] of cases) {
    const a = P.parseAnswers(text, { typed });
    if (typeof want === "string") assert.deepEqual(a, { ok: false, why: want }, JSON.stringify(text));
    else assert.deepEqual(a, { ok: true, inputs: want }, JSON.stringify(text));
  }
});

test("the program's constants, stated once", () => {
  assert.deepEqual({ ...P.CONSTANTS }, { q: -1.6, m: 9.11, ke: 9, kb: 30 });
  assert.ok(Object.isFrozen(P.CONSTANTS));
});

test("the theory of the four examples, worked out by hand", () => {
  // examples/README.md: q/m = −1.6/9.11, ω = |q|·B/m = 1.6/9.11 = 0.175631174533 for B = 1.
  const w = 1.6 / 9.11;
  // [example, key, value]
  const cases = [
    // gyration: V = (1, 0, 0.05), B = (0, 0, 1), dt = 0.05.
    ["gyration", "omega", 0.175631174533],
    ["gyration", "period", 35.7748883],           // 2π·9.11/1.6
    ["gyration", "radius", 5.69375],              // v⊥/ω = 1·9.11/1.6
    ["gyration", "pitch", 1.78874442],            // v∥·2π/ω = 0.05·35.7748883
    ["gyration", "drift", 0],                     // E = 0
    ["gyration", "gain", 7.71158e-5],             // (ω·dt)² = (0.08/9.11)²
    ["gyration", "period.1", 35.77582],           // the scheme's period 2π·dt/atan(ω·dt), atan(0.00878156) = 0.008781334
    ["gyration", "energy0", 4.555 + 0.5 * 9.11 * 0.0025],   // m·|V|²/2, no potential: 4.5663875
    // exb-drift: at rest, B = (0, 0, 1), E = (0, 0.1, 0), dt = 0.1.
    ["exb-drift", "drift", 0.1],                  // |E×B|/B² = E/B
    ["exb-drift", "radius", 0.569375],            // v⊥ = |0 − v_d| = 0.1 in the drift's frame: 0.1·9.11/1.6
    ["exb-drift", "pitch", 0],
    ["exb-drift", "gain", 3.08463e-4],            // (0.16/9.11)²
    ["exb-drift", "energy0", 0],                  // at rest at the origin: φ = −E·X = 0
    // point-orbit: choice 2, X = (1, 0, 0), S at the origin, V = (0, 1, 0):
    // φ = −ke·ln r = 0 at r = 1, the kinetic energy 9.11/2.
    ["point-orbit", "energy0", 4.555],
    // inverse-square: exponents −2: φ = −ke·r^(n+1)/(n+1) = ke/r... with n = −2,
    // φ = −9·r⁻¹/(−1) = 9/r = 9; q·φ = −14.4; 4.555 − 14.4.
    ["inverse-square", "energy0", -9.845],
  ];
  const memo = {};
  for (const [name, key, value] of cases) {
    if (!memo[name]) { const inp = example(name); memo[name] = byKey(P.compare(inp, simulate(inp).file)); }
    const r = memo[name][key];
    assert.ok(r, `${name}: no row ${key}`);
    if (value === 0) assert.equal(r.theory, 0, `${name} ${key}`);
    else near(r.theory, value, 2e-6, `${name} ${key}`);
  }
  assert.ok(Math.abs(w - 0.175631174533) < 1e-12);
  // Choice 3 with unequal exponents has no potential, no uniform-field rows.
  const inp = { ...example("inverse-square"), exps: [-2, -2, -1, -10, -10, -10] };
  const c = P.compare(inp, simulate(inp).file);
  assert.deepEqual(c.rows, []);
  assert.equal(c.energy, null);
  assert.ok(c.sentences.some((s) => /no potential/.test(s.en) && /нет потенциала/.test(s.ru)));
});

test("what is measured, against the scheme run here", () => {
  // The scheme turns the velocity across B by atan(ω·dt) a step (V' = V +
  // (q/m)·dt·V×B: the two parts at right angles), and multiplies its square
  // by 1 + (ω·dt)²: a turn takes 2π/atan(ω·dt) steps.
  for (const name of ["gyration", "exb-drift"]) {
    const inp = example(name), sim = simulate(inp), r = byKey(P.compare(inp, sim.file));
    const wdt = 1.6 / 9.11 * inp.dt, turn = 2 * Math.PI / Math.atan(wdt) * inp.dt;
    near(r.period.measured, turn, 2e-5, name + " period");
    near(r["period.1"].measured, turn, 2e-5, name + " period of turn 1");
    near(r.gain.measured, wdt * wdt, 2e-4, name + " gain");
    near(r.gainRun.measured, r.gainRun.theory, 2e-4, name + " gain over the run");
    assert.ok(Math.abs(r.gainRun.theory - (Math.pow(1 + wdt * wdt, sim.steps) - 1)) < 0.01, name + " gain over the run, theory");
    // The radius grows with the speed: the first turn's radius lies
    // between v⊥/ω at the start and at the turn's end.
    const rL = (name === "gyration" ? 1 : 0.1) / (1.6 / 9.11);
    assert.ok(r["radius.1"].measured > rL && r["radius.1"].measured < rL * Math.pow(1 + wdt * wdt, turn / inp.dt / 2 + 20), name + " radius");
    near(r["radius.1"].measured, r["radius.1"].theory, 2e-4, name + " radius of turn 1");
    assert.ok(Math.abs(r.omega.relDiff) < 2e-4 && Math.abs(r.omega.relDiff - (Math.atan(wdt) / wdt - 1)) < 2e-5, name + " ω measured");
  }
  const exb = example("exb-drift"), r = byKey(P.compare(exb, simulate(exb).file));
  near(r.drift.measured, 0.1, 1e-3, "exb drift");
  const gy = example("gyration"), g = byKey(P.compare(gy, simulate(gy).file));
  // The way along B over a turn: 0.05 a time unit over the scheme's period.
  near(g.pitch.measured, 0.05 * 2 * Math.PI / Math.atan(1.6 / 9.11 * 0.05) * 0.05, 1e-4, "pitch");
});

test("the total energy over the run, against the scheme's own velocities", () => {
  for (const name of ["gyration", "exb-drift", "point-orbit", "inverse-square"]) {
    const inp = example(name), sim = simulate(inp), c = P.compare(inp, sim.file);
    assert.ok(c.energy, name);
    const { t, total } = c.energy;
    assert.ok(t.length > 100 && t.length <= P.ENERGY_POINTS);
    // The scheme's velocity after step j and before it average to
    // (X(j+1) − X(j−1))/(2 dt) only roughly; the energy at position j with
    // the velocity at the step's end is within the gain of one step.
    let worst = 0, scale = 0;
    for (let i = 0; i < t.length; i++) {
      const j = Math.round(t[i] / inp.dt) - 1;          // file position j is after j + 1 steps
      const X = [sim.exact[3 * j], sim.exact[3 * j + 1], sim.exact[3 * j + 2]];
      const V = [sim.vel[3 * j], sim.vel[3 * j + 1], sim.vel[3 * j + 2]];
      let phi;
      if (inp.model === 1) phi = -(inp.E[0] * X[0] + inp.E[1] * X[1] + inp.E[2] * X[2]);
      else {
        const r = Math.hypot(X[0] - inp.S[0], X[1] - inp.S[1], X[2] - inp.S[2]), n = inp.model === 2 ? -1 : inp.exps[0];
        phi = n === -1 ? -ke * Math.log(r) : -ke * Math.pow(r, n + 1) / (n + 1);
      }
      const want = 0.5 * m * (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]) + q * phi;
      scale = Math.max(scale, Math.abs(want), 0.5 * m * (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]));
      worst = Math.max(worst, Math.abs(total[i] - want));
    }
    assert.ok(worst <= 2e-3 * scale, `${name}: energy off by ${worst} of ${scale}`);
    const r = byKey(c);
    assert.ok(r.energyChange.measured > 0, name + ": the scheme gains energy");
  }
});

test("undefined quantities are said, never NaN", () => {
  const checkRows = (c, what) => {
    for (const r of c.rows) {
      for (const f of ["theory", "measured", "relDiff"]) assert.ok(r[f] === null || Number.isFinite(r[f]), `${what} ${r.key}.${f} = ${r[f]}`);
      if (r.theory === null || r.measured === null) assert.ok(r.note && r.note.ru && r.note.en, `${what} ${r.key} says why`);
    }
    assert.ok(!/NaN|nan|Infinity/.test(JSON.stringify(c.rows.map((r) => [r.label, r.note])) + JSON.stringify(c.sentences)), what);
  };
  // B = 0: no gyration.
  const b0 = { model: 1, V: [1, 0, 0], B: [0, 0, 0], E: [0.1, 0, 0], X: [0, 0, 0], T: 10, dt: 0.01 };
  let c = P.compare(b0, simulate(b0).file);
  checkRows(c, "B = 0");
  assert.equal(byKey(c).omega.theory, null);
  assert.match(byKey(c).period.note.en, /B = 0/);
  // The scheme is exact for a constant force: the total energy stays.
  assert.ok(Math.abs(byKey(c).energyChange.measured) < 1e-3);
  // Shorter than a turn.
  const short = { ...example("gyration"), T: 10 };
  c = P.compare(short, simulate(short).file);
  checkRows(c, "short");
  const r = byKey(c);
  assert.equal(r.period.theory !== null && r.period.measured === null, true);
  assert.match(r.period.note.en, /shorter than one turn/);
  assert.match(r.period.note.ru, /короче одного оборота/);
  // One step, and positions that blow up.
  const one = { ...example("gyration"), T: 0 };
  checkRows(P.compare(one, simulate(one).file), "one step");
  checkRows(P.compare(example("gyration"), new Float64Array([1, 2, 3, NaN, 0, 0])), "blown up");
  for (const name of ["gyration", "exb-drift", "point-orbit", "inverse-square"]) {
    const inp = example(name);
    checkRows(P.compare(inp, simulate(inp).file), name);
  }
  // Piped answers with a zero step: the program makes no step.
  const none = P.compare({ ...example("gyration"), dt: 0 }, new Float64Array([0, 0, 0]));
  checkRows(none, "no step");
  assert.match(none.sentences[0].en, /not positive/);
  // A position on the point source: no potential there, the rest stands.
  const src = example("point-orbit"), sim = simulate(src).file;
  sim.set([0, 0, 0], 3 * 2000);
  const c2 = P.compare(src, sim);
  checkRows(c2, "on the source");
  assert.ok(c2.energy.total.some(Number.isNaN) && byKey(c2).energyEnd.measured !== null);
});

test("numbers shown with six significant digits, differences with four", () => {
  const cases = [[0.17563117, "0.175631"], [35.774888, "35.7749"], [5.69375, "5.69375"], [0, "0"], [-9.845, "−9.845"],
    [7.71158e-5, "0.0000771158"], [1.23456789e-9, "1.23457e-9"], [null, "—"], [NaN, "—"]];
  for (const [v, s] of cases) assert.equal(P.format(v), s, String(v));
  const rel = [[-2.61e-5, "−2.610e-5"], [0.01410, "+0.01410"], [0, "0"], [null, "—"]];
  for (const [v, s] of rel) assert.equal(P.formatRel(v), s, String(v));
});
