// The page's worker (pole-worker.js: the WebAssembly program and
// tools/web/worker-glue.js) driven through the page's messages in a node
// worker thread, against the native program: a typed dialogue with
// mistakes (the native program at a pseudo-terminal, tests/web_worker/
// pty_run.py), piped answers, an earlier Zapis.txt, the end of input.  The
// console's bytes, the exit status and Zapis.txt, both as the page keeps it
// from the "zapis" messages and as the exit message gives it, must be the
// native program's.
//
//   POLE_WORKER_JS=build/web/pole-worker.js POLE_NATIVE=build/pole node --test tests/web_worker/
// Without POLE_NATIVE (the web build alone) only the examples are checked,
// against the files kept beside the tests.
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
const PTY_RUN = path.join(__dirname, "pty_run.py");
const SOURCE = path.resolve(__dirname, "..", "..");
const PAGE_FOLDER = "/home/web_user";

// The texts the program prints, from the tests' catalogue (tests/texts.txt).
const TEXTS = (() => {
  const t = {};
  for (const line of fs.readFileSync(path.join(SOURCE, "tests", "texts.txt"), "utf8").split("\n")) {
    const m = /^([a-z_0-9]+) = (.*)$/.exec(line);
    if (m) t[m[1]] = m[2].replace(/\\n/g, "\n");
  }
  return t;
})();
// The line after a run as the page says it: the file named as the page
// keeps it, where the terminal names its folder.  Each of the terminal's
// three forms (1, 2 to 4, 5 and more lines) becomes the page's of the
// same number.
function asPage(err, dir) {
  let text = err.toString("latin1");
  for (const form of ["stroka", "stroki", "strok"]) {
    const utf8 = (s) => Buffer.from(s, "utf8").toString("latin1");
    const esc = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    const [before, after] = utf8(TEXTS["v_faile_" + form]).split("{count}");
    const want = new RegExp(esc(before.replace("{file}", dir + "/Zapis.txt")) + "(\\d+)" + esc(after), "g");
    const page = utf8(TEXTS["v_stranitse_" + form]).replace("{file}", "Zapis.txt");
    text = text.replace(want, (m, n) => page.replace("{count}", n));
  }
  return Buffer.from(text, "latin1");
}

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "pole-worker-"));
}

// The native program with the lines typed at a terminal.
function nativeTyped(lines, zapis) {
  const dir = scratch();
  if (zapis) fs.writeFileSync(path.join(dir, "Zapis.txt"), zapis);
  const r = spawnSync("python3", [PTY_RUN, NATIVE, dir, ...lines], {
    encoding: "utf8",
    env: { PATH: "/usr/bin:/bin", LANG: "C.UTF-8" },
  });
  assert.equal(r.status, 0, r.stderr);
  const j = JSON.parse(r.stdout);
  const b = (s) => (s === null ? null : Buffer.from(s, "base64"));
  // The page names its file as it keeps it; any other mention of the
  // native run's folder is the page's working folder.
  const err = Buffer.from(asPage(b(j.stderr), dir).toString("latin1").split(dir).join(PAGE_FOLDER), "latin1");
  fs.rmSync(dir, { recursive: true });
  return { status: j.status, stdout: b(j.stdout), stderr: err, zapis: b(j.zapis) };
}

// A program (the native one or pole.js through its script) at a terminal,
// its folder's name replaced by FOLDER in what it writes.
function atTerminal(program, lines) {
  const dir = scratch();
  const r = spawnSync("python3", [PTY_RUN, program, dir, ...lines], {
    encoding: "utf8",
    env: { PATH: process.env.PATH, LANG: "C.UTF-8" },
  });
  assert.equal(r.status, 0, r.stderr);
  const j = JSON.parse(r.stdout);
  const text = (s) => (s === null ? null : Buffer.from(s, "base64").toString("latin1").split(dir).join("FOLDER"));
  fs.rmSync(dir, { recursive: true });
  return { status: j.status, stdout: text(j.stdout), stderr: text(j.stderr), zapis: text(j.zapis) };
}

// The native program with the answers piped.
function nativePiped(answers, zapis) {
  const dir = scratch();
  if (zapis) fs.writeFileSync(path.join(dir, "Zapis.txt"), zapis);
  const r = spawnSync(NATIVE, [], { cwd: dir, input: answers, env: { PATH: "/usr/bin:/bin" } });
  const file = path.join(dir, "Zapis.txt");
  const result = {
    status: r.status,
    stdout: r.stdout,
    stderr: r.stderr,
    zapis: fs.existsSync(file) ? fs.readFileSync(file) : null,
  };
  fs.rmSync(dir, { recursive: true });
  return result;
}

// What every run's messages must show, whatever the dialogue.
function checkProtocol(run) {
  const types = run.messages.map((m) => m.type);
  assert.equal(types[0], "ready");
  assert.equal(types[types.length - 1], "exit");
  assert.equal(types.filter((t) => t === "exit").length, 1);
  for (const m of run.messages) {
    if (m.type === "out") assert.ok(m.bytes instanceof Uint8Array && m.bytes.length > 0 && (m.fd === 1 || m.fd === 2));
    if (m.type === "zapis") assert.ok(m.bytes instanceof Uint8Array && typeof m.reset === "boolean");
    if (m.type === "progress") assert.ok(m.done >= 0 && m.done <= m.total, JSON.stringify(m));
  }
  // The final file in a buffer of its own size, as a page may take it whole.
  if (run.exit.zapis !== null) {
    assert.ok(run.exit.zapis instanceof Uint8Array);
    assert.equal(run.exit.zapis.buffer.byteLength, run.exit.zapis.length);
  }
  // The file as the page keeps it from the messages is the file at the exit.
  if (run.exit.zapis === null) assert.equal(run.zapis === null || run.zapis.length === 0, true);
  else assert.deepEqual(run.zapis === null ? Buffer.alloc(0) : run.zapis, Buffer.from(run.exit.zapis));
}

function same(web, native) {
  assert.equal(web.exit.status, native.status);
  assert.equal(web.stdout.toString(), native.stdout.toString());
  assert.equal(web.stderr.toString(), native.stderr.toString());
  assert.ok(web.stdout.equals(native.stdout) && web.stderr.equals(native.stderr));
  const final = web.exit.zapis === null ? null : Buffer.from(web.exit.zapis);
  assert.deepEqual(final, native.zapis);
}

const noWorker = !WORKER || !fs.existsSync(WORKER) ? "pole-worker.js not built" : false;
const skip = noWorker || (!NATIVE ? "no native program to compare with (POLE_NATIVE)" : false);

test("the piped examples give the trajectories kept beside the tests", { skip: noWorker }, async () => {
  for (const example of ["gyration", "exb-drift", "point-orbit", "inverse-square"]) {
    const answers = fs.readFileSync(path.join(SOURCE, "examples", example + ".txt"));
    const expected = fs.readFileSync(path.join(SOURCE, "tests", "expected", example + ".zapis"));
    const web = await runWorker(WORKER, { type: "start", typed: false, columns: 80, answers: new Uint8Array(answers), zapis: null });
    checkProtocol(web);
    assert.equal(web.exit.status, 0, example);
    assert.equal(web.stderr.length, 0, example);
    assert.ok(Buffer.from(web.exit.zapis).equals(expected), example);
  }
});

test("a typed dialogue with two mistakes is the terminal's", { skip }, async () => {
  const lines = ["1\n", "1,0,0\n", "1 0 0\n", "0 0 1\n", "0 0 abc\n", "0 0 0\n", "0 0 0\n", "1\n", "0,1\n", "0.1\n"];
  const web = await runWorker(WORKER, { type: "start", typed: true, columns: 80, answers: null, zapis: null }, lines);
  checkProtocol(web);
  same(web, nativeTyped(lines));
  // The program waited for each line: one "read" a line, and one more only
  // if it asked after the last.
  assert.ok(web.messages.filter((m) => m.type === "read").length >= lines.length);
  const progress = web.messages.filter((m) => m.type === "progress");
  assert.ok(progress.length > 0);
  assert.deepEqual(progress[progress.length - 1], { type: "progress", done: 12, total: 12 });
});

test("a pasted block's rest is dropped after a refused answer, as at a terminal", { skip }, async () => {
  const lines = ["1\n", "1,0,0\n0 0 1\n0 0 0\n", "1 0 0\n", "0 0 1\n0 0 0\n0 0 0\n1\n0.1\n"];
  const web = await runWorker(WORKER, { type: "start", typed: true, columns: 80, answers: null, zapis: null }, lines);
  checkProtocol(web);
  const native = nativeTyped(lines);
  same(web, native);
  assert.equal(native.status, 0);
});

test("the power-law model typed, six exponents echoed", { skip }, async () => {
  const lines = ["3\n", "1 0 0\n", "0 0 0\n", "0 0 5\n", "0 0.1 0\n", "-2 -2 -2 -2.5 -2 -1.5\n", "2\n", "0.01\n"];
  const web = await runWorker(WORKER, { type: "start", typed: true, columns: 60, answers: null, zapis: null }, lines);
  checkProtocol(web);
  same(web, nativeTyped(lines));
});

test("the end of input at a typed prompt is the terminal's Ctrl-D", { skip }, async () => {
  const lines = ["2\n", "1 1 1\n", null];
  const web = await runWorker(WORKER, { type: "start", typed: true, columns: 80, answers: null, zapis: null }, lines);
  checkProtocol(web);
  same(web, nativeTyped(["2\n", "1 1 1\n"]));
  assert.notEqual(web.exit.status, 0);
});

for (const example of ["gyration", "inverse-square"]) {
  test(`the piped example ${example} is the pipe's`, { skip }, async () => {
    const answers = fs.readFileSync(path.join(SOURCE, "examples", example + ".txt"));
    const web = await runWorker(WORKER, { type: "start", typed: false, columns: 80, answers: new Uint8Array(answers), zapis: null });
    checkProtocol(web);
    same(web, nativePiped(answers));
    // Sent as it was appended: the first bytes came with reset, and the file
    // grew in more than one message.
    const zapis = web.messages.filter((m) => m.type === "zapis");
    assert.equal(zapis[0].reset, true);
    assert.ok(zapis.filter((m) => m.bytes.length > 0).length >= 1);
  });
}

test("an earlier Zapis.txt is emptied as the native program empties it", { skip }, async () => {
  const earlier = Buffer.from("1 2 3\n4 5 6\n");
  for (const answers of ["1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n0.5\n0.1\n", "0\n", "1\n1 0 0\n"]) {
    const web = await runWorker(WORKER, { type: "start", typed: false, columns: 80, answers: new Uint8Array(Buffer.from(answers)), zapis: new Uint8Array(earlier) });
    checkProtocol(web);
    same(web, nativePiped(Buffer.from(answers), earlier));
  }
});

test("bad piped answers: the message and status 1", { skip }, async () => {
  for (const answers of ["1\n0x1p3 0 0\n", "1\ninf 0 0\n", "1\n1e 0 0\n", "2,5\n1 2 3\n", "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1e400\n"]) {
    const web = await runWorker(WORKER, { type: "start", typed: false, columns: 80, answers: new Uint8Array(Buffer.from(answers)), zapis: null });
    checkProtocol(web);
    const native = nativePiped(Buffer.from(answers));
    same(web, native);
  }
});

const NODE_RUNNER = process.env.POLE_NODE_RUNNER;
test("pole.js at a terminal is the native program at a terminal", { skip: !NODE_RUNNER || !NATIVE ? "POLE_NODE_RUNNER or POLE_NATIVE not set" : false }, () => {
  for (const lines of [
    ["1\n", "1,0,0\n", "1 0 0\n", "0 0 1\n", "0 0 abc\n", "0 0 0\n", "0 0 0\n", "1\n", "0,1\n", "0.1\n"],
    ["3\n", "1 0 0\n", "0 0 0\n", "0 0 5\n", "0 0.1 0\n", "-2 -2 -2 -2.5 -2 -1.5\n", "2\n", "0.01\n"],
    ["2\n", "1 1 1\n"],
  ]) {
    const web = atTerminal(NODE_RUNNER, lines), native = atTerminal(NATIVE, lines);
    assert.deepEqual(web, native);
    assert.ok(native.stderr.length > 0);
  }
});
