// The answers the page keeps for its Run: the lines the program took, one
// answer after another, none it refused or asked again, none a refusal
// dropped (the worker's "answers" messages).  Each dialogue is typed with
// ordinary slips; the lines kept must be the answers meant, literally,
// and, piped to the native program, give the typed run's Zapis.txt byte
// for byte; typed again they make the same run with nothing asked again.
//
//   POLE_WORKER_JS=build/web/pole-worker.js POLE_NATIVE=build/pole node --test tests/web_worker/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const { runWorker } = require("./harness.js");

const WORKER = process.env.POLE_WORKER_JS;
const NATIVE = process.env.POLE_NATIVE;
const skip = !WORKER || !fs.existsSync(WORKER) ? "pole-worker.js not built"
  : !NATIVE ? "no native program to compare with (POLE_NATIVE)" : false;

function nativePiped(answers) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pole-taken-"));
  const r = spawnSync(NATIVE, [], { cwd: dir, input: answers, env: { PATH: "/usr/bin:/bin" } });
  const file = path.join(dir, "Zapis.txt");
  const zapis = fs.existsSync(file) ? fs.readFileSync(file) : null;
  fs.rmSync(dir, { recursive: true });
  return { status: r.status, zapis };
}

const typedStart = { type: "start", typed: true, columns: 80, answers: null, zapis: null };
const lastAnswers = (run) => {
  const a = run.messages.filter((m) => m.type === "answers");
  return a.length ? a[a.length - 1].lines : [];
};

// [what, the lines typed (one string: a pasted block), the answers meant]
const UNIFORM = ["1 0 0", "0 0 1", "0 0 0", "0 0 0"];
const DIALOGUES = [
  ["a slip in the time corrected", ["1", ...UNIFORM, "2O", "20", "0.01"], ["1", ...UNIFORM, "20", "0.01"]],
  ["separators, a decimal comma and an extra number", ["1", "1,0,0", "1 0 0", "0 0 1 5", "0 0 1", "0 0 0", "0 0 0", "1", "0,1", "0.1"],
    ["1", ...UNIFORM, "1", "0.1"]],
  ["a vector over two lines, kept as typed", ["1", "1", "0 0", "0 0 1", "0 0 0", "0", "0 0", "1", "0.1"],
    ["1", "1", "0 0", "0 0 1", "0 0 0", "0", "0 0", "1", "0.1"]],
  ["a vector's second line refused: the whole answer again", ["1", "1", "0 x", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "0.1"],
    ["1", ...UNIFORM, "1", "0.1"]],
  ["the menu: no such field, a fraction, a blank line", ["5", "2.5", "", "1", ...UNIFORM, "1", "0.1"], ["1", ...UNIFORM, "1", "0.1"]],
  ["a time below zero and a step of zero", ["1", ...UNIFORM, "-1", "1", "0", "0.01"], ["1", ...UNIFORM, "1", "0.01"]],
  ["too many steps: the time and the step again", ["1", ...UNIFORM, "1e300", "1e-300", "1", "0.1"], ["1", ...UNIFORM, "1", "0.1"]],
  ["the start on the source: the three points again", ["2", "1 1 1", "1 1 1", "0 0 0", "1 1 1", "0 0.1 0", "0 0 1", "1", "0.01"],
    ["2", "0 0 0", "1 1 1", "0 0.1 0", "0 0 1", "1", "0.01"]],
  ["a big run declined, then a small one", ["1", ...UNIFORM, "200000", "0.01", "x", "н", "2", "0.01"], ["1", ...UNIFORM, "2", "0.01"]],
  ["a pasted block whose rest a refusal drops", ["1\n1,0,0\n0 0 1\n0 0 0\n", "1 0 0", "0 0 1\n0 0 0\n0 0 0\n1\n0.1\n"],
    ["1", ...UNIFORM, "1", "0.1"]],
];

test("the answers kept are those the program took, and make the meant run", { skip }, async () => {
  for (const [what, typed, meant] of DIALOGUES) {
    const lines = typed.map((l) => (l.endsWith("\n") ? l : l + "\n"));
    const web = await runWorker(WORKER, typedStart, lines);
    assert.equal(web.exit.status, 0, what);
    assert.deepEqual(lastAnswers(web), meant, what);
    const native = nativePiped(meant.join("\n") + "\n");
    assert.equal(native.status, 0, what);
    assert.ok(native.zapis && Buffer.from(web.exit.zapis).equals(native.zapis),
      `${what}: the typed run's Zapis.txt (${web.exit.zapis && web.exit.zapis.length} bytes) is the native one for the meant answers (${native.zapis && native.zapis.length})`);
    // Typed again, as Run types them: nothing refused, the same file.
    const again = await runWorker(WORKER, typedStart, meant.map((l) => l + "\n"));
    assert.ok(!again.messages.some((m) => m.type === "answers" && m.voided), `${what}: nothing asked again on Run`);
    assert.deepEqual(lastAnswers(again), meant, what);
    assert.ok(Buffer.from(again.exit.zapis).equals(native.zapis), `${what}: Run gives the same file`);
  }
});

test("a refusal says so in the answers that follow it, the voided flag", { skip }, async () => {
  const web = await runWorker(WORKER, typedStart, ["1\n", "1,0,0\n", "1 0 0\n", null]);
  // (The refused line itself may or may not go out before the refusal,
  // as the worker's batches fall.)
  const seen = web.messages.filter((m) => m.type === "answers").map((m) => [m.lines.join("|"), m.voided])
    .filter(([l]) => l !== "1|1,0,0");
  assert.deepEqual(seen, [["1", false], ["1", true], ["1|1 0 0", false]]);
});

test("piped answers send no answers messages", { skip }, async () => {
  const answers = new Uint8Array(Buffer.from("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n0.1\n"));
  const web = await runWorker(WORKER, { type: "start", typed: false, columns: 80, answers, zapis: null });
  assert.equal(web.exit.status, 0);
  assert.ok(!web.messages.some((m) => m.type === "answers"));
});

// What a stop would write, as the program sets it: at a prompt with an
// earlier result, that the file is unchanged; during the run, how far it
// got, {done} left for the page to fill; after the run, nothing.
test("the stop notes come as the program sets them", { skip }, async () => {
  const earlier = new Uint8Array(Buffer.from("1 2 3\n"));
  const web = await runWorker(WORKER, { ...typedStart, zapis: earlier }, ["1\n", ...UNIFORM.map((l) => l + "\n"), "1\n", "0.1\n"]);
  assert.equal(web.exit.status, 0);
  // The run's steps as its line on the console names them: 11 for time 1,
  // step 0.1, as the native program counts them.
  assert.match(web.stderr.toString(), /число шагов 11,/);
  const notes = web.messages.filter((m) => m.type === "stop-note").map((m) => [m.note, m.limit]);
  assert.deepEqual(notes, [
    ["\nПрограмма прервана; файл «Zapis.txt» не изменён: в нём результат прошлого запуска.\n", 0],
    ["Расчёт прерван после шага {done} из 11; целых строк в файле «Zapis.txt»: {done}.\n", 11],
    [null, 0],
  ]);
});
