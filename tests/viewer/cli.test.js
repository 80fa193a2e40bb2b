// The tools' checks of their files and their all-or-nothing output, on
// files made here: node --test tests/viewer/
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const cli = require(path.join(__dirname, "..", "..", "tools", "viewer", "cli.js"));
const TEXTS = require(path.join(__dirname, "..", "..", "tools", "viewer", "texts.js"));

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "cli-"));
const file = (name, text) => { const p = path.join(dir, name); fs.writeFileSync(p, text); return p; };
const failure = (f) => { try { f(); } catch (e) { if (e instanceof cli.Failure) return [e.status, e.message]; throw e; } return null; };

test("the trajectory file: read as a stream, refused with one line and a status", () => {
  const ok = file("ok.txt", "1 2 3\n4 5 6\nnan 0 0\n4 5 6\n4 5 6\n");
  const t = cli.readInput(ok, { store: false }, "");
  assert.deepEqual([t.n, t.kept, t.repeat, t.start, t.end, t.lastFinite, t.xyz], [4, 3, 1, [1, 2, 3], [4, 5, 6], 3, undefined]);
  assert.equal(TEXTS.en.summary(t), "4 positions, one per step (1 not finite, left out)");
  // [file, text, limit, status and line]
  const cases = [
    ["empty.txt", "", 0, [1, "X: the file is empty (no step was written)"]],
    ["short.txt", "1 2 3\n4 5\n", 0, [1, "X: not a trajectory file (line 2: expected three numbers)"]],
    ["long.txt", "1 2 3\n4 5 6\n7 8 9\n", 2, [1, "X: holds more than 2 positions; open it elsewhere"]],
    ["fits.txt", "1 2 3\n4 5 6\n4 5 6\n", 2, null],      // the repeat is no position of its own, but a line
  ];
  for (const [name, text, limit, want] of cases) {
    const p = file(name, text);
    const got = failure(() => cli.readInput(p, limit ? { limit, store: false } : { store: false }, "open it elsewhere"));
    assert.deepEqual(got, want && [want[0], want[1].replace("X", p)], name);
  }
  assert.deepEqual(failure(() => cli.readInput(path.join(dir, "none.txt"), {}, "")), [1, path.join(dir, "none.txt") + ": no such file"]);
  assert.deepEqual(failure(() => cli.readInput(dir, {}, "")), [1, dir + ": not a readable file"]);
});

test("an output is written whole or not at all", () => {
  // A new output: nothing under its name until it is done, no part left after.
  const out = path.join(dir, "new.html"), parts = () => fs.readdirSync(dir).filter((f) => f.endsWith(".part"));
  const w = new cli.Whole(out);
  w.write("<p>");
  assert.equal(fs.existsSync(out), false);
  w.write("done</p>");
  w.done();
  assert.equal(fs.readFileSync(out, "utf8"), "<p>done</p>");
  assert.deepEqual(parts(), []);
  // Abandoned: the output as it was.
  const v = new cli.Whole(out);
  v.write("half");
  v.abandon();
  assert.equal(fs.readFileSync(out, "utf8"), "<p>done</p>");
  assert.deepEqual(parts(), []);
  // Through a link: the file it names is written, the link stays.
  const link = path.join(dir, "link.html");
  fs.symlinkSync(out, link);
  const l = new cli.Whole(link);
  l.write("again");
  l.done();
  assert.equal(fs.lstatSync(link).isSymbolicLink(), true);
  assert.equal(fs.readFileSync(out, "utf8"), "again");
  // No room: the failure is one line, nothing is left.
  const full = new cli.Whole("/dev/full");
  assert.deepEqual(failure(() => { full.write("x".repeat(1 << 16)); full.done(); }), [1, "cannot write /dev/full: No space left on device"]);
});

test("both catalogues hold the same texts, of the same kinds", () => {
  const kinds = (o) => Object.keys(o).sort().map((k) => [k, typeof o[k], typeof o[k] === "function" ? o[k].length : 0]);
  assert.deepEqual(kinds(TEXTS.ru), kinds(TEXTS.en));
  for (const k of Object.keys(TEXTS.en)) {
    if (typeof TEXTS.en[k] !== "object") continue;
    assert.deepEqual(Object.keys(TEXTS.ru[k]).sort(), Object.keys(TEXTS.en[k]).sort(), k);
  }
  assert.deepEqual([TEXTS.choose(["de-DE", "ru"]), TEXTS.choose(["ru-RU"]), TEXTS.choose(["fr"]), TEXTS.choose([])], ["ru", "ru", "en", "en"]);
});
