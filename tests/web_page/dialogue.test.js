// A pasted block as a terminal takes it, the stop note as the program's
// signal handler writes it, and which Ctrl-C stops a run.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const D = require(path.join(__dirname, "../../tools/web/dialogue.js"));

test("a paste: the lines it ends go, the rest stays in the input line", () => {
  // [input value, selection start, end, text pasted] -> [lines, rest, caret]
  const cases = [
    ["", 0, 0, "1\n1 0 0\n0 0 1\n", ["1", "1 0 0", "0 0 1"], "", 0],
    ["1 0", 3, 3, " 0\n0 0 1\n0 0", ["1 0 0", "0 0 1"], "0 0", 3],
    ["abXYcd", 2, 4, "1\n2", ["ab1"], "2cd", 1],
    ["", 0, 0, "1\r\n0 0 0\r\n", ["1", "0 0 0"], "", 0],
    ["", 0, 0, "1\r2", ["1"], "2", 1],
    ["zz", 0, 0, "1\n", ["1"], "zz", 0],
    ["", 0, 0, "1\n\n2\n", ["1", "", "2"], "", 0],
    ["xy", 1, 1, "abc", [], "xabcy", 4],
    ["x", 9, 9, "\n", ["x"], "", 0],
    ["", 0, 0, "Продолжить? д\n", ["Продолжить? д"], "", 0],
  ];
  for (const [value, start, end, text, lines, rest, caret] of cases) {
    assert.deepStrictEqual(D.paste(value, start, end, text), { lines, rest, caret }, JSON.stringify([value, start, end, text]));
  }
});

test("the stop note: {done} the whole lines kept, at most the limit", () => {
  const note = "Расчёт прерван после шага {done} из 11; целых строк в файле «Zapis.txt»: {done}.\n";
  assert.strictEqual(D.stopNote(note, 11, 4), "Расчёт прерван после шага 4 из 11; целых строк в файле «Zapis.txt»: 4.\n");
  assert.strictEqual(D.stopNote(note, 11, 12), "Расчёт прерван после шага 11 из 11; целых строк в файле «Zapis.txt»: 11.\n");
  assert.strictEqual(D.stopNote("\nПрограмма прервана.\n", 0, 7), "\nПрограмма прервана.\n");
  assert.strictEqual(D.stopNote(null, 0, 3), "");
});

test("Ctrl-C stops with nothing selected, in any layout; else it copies", () => {
  const cases = [
    [{ key: "c", code: "KeyC", ctrlKey: true }, "", true],
    [{ key: "с", code: "KeyC", ctrlKey: true }, "", true],     // the Russian layout's es
    [{ key: "C", code: "KeyC", ctrlKey: true }, "", true],
    [{ key: "c", ctrlKey: true }, "", true],
    [{ key: "c", code: "KeyC", ctrlKey: true }, "0 0 1", false],
    [{ key: "c", code: "KeyC", ctrlKey: true, shiftKey: true }, "", false],
    [{ key: "c", code: "KeyC", ctrlKey: true, altKey: true }, "", false],
    [{ key: "c", code: "KeyC", metaKey: true }, "", false],
    [{ key: "c", code: "KeyC" }, "", false],
    [{ key: "v", code: "KeyV", ctrlKey: true }, "", false],
    [{ key: "d", code: "KeyD", ctrlKey: true }, "", false],
  ];
  for (const [e, selected, want] of cases) assert.strictEqual(D.interrupts(e, selected), want, JSON.stringify([e, selected]));
});
