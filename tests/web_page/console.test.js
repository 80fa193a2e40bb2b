// The console pane's screen against the text a terminal shows for the
// same bytes (worked out by hand, row by row), and the answers' history.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { Screen, History } = require(path.join(__dirname, "../../tools/web/console.js"));

const utf8 = (s) => new TextEncoder().encode(s);
// Writes given as strings (UTF-8) or arrays of byte values, in order.
function screenOf(writes) {
  const s = new Screen();
  for (const w of writes) s.write(w.fd || 1, Array.isArray(w.b) ? new Uint8Array(w.b) : utf8(w.b));
  return s;
}

const CASES = [
  ["plain rows", [{ b: "1) Однородное;\n2) Стандартное;\n" }], "1) Однородное;\n2) Стандартное;\n"],
  ["a row not ended", [{ b: "Введите время: \n" }, { b: "ещё 2 числа (y z): " }], "Введите время: \nещё 2 числа (y z): "],
  // "Д" is D0 94, "ё" is D1 91: split between writes, even byte by byte.
  ["a character split in two", [{ b: [0xd0] }, { b: [0x94, 0x61] }], "Д" + "a"],
  ["split byte by byte", [{ b: [0xd1] }, { b: [0x91] }, { b: [0x0a] }], "ё\n"],
  ["a four-byte character split", [{ b: [0xf0, 0x9f] }, { b: [0x98, 0x80, 0x21] }], "\u{1F600}!"],
  // Each stream has its own decoder: a split on fd 2 is not joined with fd 1.
  ["split across the other stream", [{ fd: 2, b: [0xd0] }, { fd: 1, b: "x" }, { fd: 2, b: [0x94] }], "xД"],
  ["\\r writes over the row", [{ b: "abcdef\rXY" }], "XYcdef"],
  ["\\r\\033[K erases the row", [{ b: "Расчёт: 10 %" }, { b: "\r\x1b[K" }, { b: "2\n" }], "2\n"],
  ["status line wiped by blanks", [{ b: "50 %" }, { b: "\r    \r" }, { b: "Готово\n" }], "Готово\n"],
  ["the status line redrawn", [{ fd: 2, b: "\r\x1b[K1 %" }, { fd: 2, b: "\r\x1b[K12 %" }, { fd: 2, b: "\r\x1b[K7 %" }], "7 %"],
  ["\\033[K from the middle", [{ b: "abcdef\r" }, { b: "ab\x1b[K" }], "ab"],
  ["\\033[0K is the same", [{ b: "abcdef\rabc\x1b[0Kz" }], "abcz"],
  ["an escape split between writes", [{ b: "abc\r\x1b" }, { b: "[" }, { b: "Kx" }], "x"],
  ["other sequences show nothing", [{ b: "a\x1b[1mb\x1b[0mc\x1b[2Jd\x07e" }], "abcde"],
  ["\\b goes back", [{ b: "ab\bc" }], "ac"],
  ["\\t to the next stop", [{ b: "a\tb\n12345678\tc" }], "a       b\n12345678        c"],
  ["written past the row's end after \\r", [{ b: "ab\r" }, { b: "\x1b[K" }, { b: "\n\n" }], "\n\n"],
  ["a bad byte is U+FFFD", [{ b: [0x31, 0xff, 0x32] }], "1\ufffd2"],
];

test("screen text for byte inputs", () => {
  for (const [name, writes, want] of CASES) assert.strictEqual(screenOf(writes).text(), want, name);
});

test("rows are taken once, the current row stays", () => {
  const s = screenOf([{ b: "one\ntwo\nthr" }]);
  assert.strictEqual(s.take(), "one\ntwo\n");
  assert.strictEqual(s.take(), "");
  assert.strictEqual(s.row(), "thr");
  s.write(1, utf8("ee\r\x1b[Kfour\n"));
  assert.strictEqual(s.take(), "four\n");
  assert.strictEqual(s.text(), "one\ntwo\nfour\n");
});

test("the echo of a typed line joins the screen where the cursor is", () => {
  const s = screenOf([{ b: "Введите время: \n" }]);
  s.echo("0,1\n");
  s.write(2, utf8("Десятичный разделитель: точка.\nещё 1 число: "));
  s.echo("0.1\n");
  assert.strictEqual(s.text(), "Введите время: \n0,1\nДесятичный разделитель: точка.\nещё 1 число: 0.1\n");
});

test("the prompt is the last row that asks: a colon and a blank, \"?\" or \"]\"", () => {
  const s = screenOf([{ b: "Выберете поле, в которое вы хотите поместить частицу: \n1) Однородное;\n2) Стандартное;\n3) Произвольное.\n" }]);
  assert.strictEqual(s.prompt(), "Выберете поле, в которое вы хотите поместить частицу: ");
  s.echo("1\n");
  s.write(1, utf8("Введите начальные координаты скорости: \n"));
  assert.strictEqual(s.prompt(), "Введите начальные координаты скорости: ");
  s.write(2, utf8("ещё 2 числа (y z): "));
  assert.strictEqual(s.prompt(), "ещё 2 числа (y z): ");
  s.echo("0 0\n");
  s.write(2, utf8("Большой расчёт: строк в файле 3000001, до 160 МБ, время около 10 с.\nПродолжить? [д/н]\n"));
  assert.strictEqual(s.prompt(), "Продолжить? [д/н]");
  s.echo("д\n");
  s.write(2, utf8("Ответьте «д» (да) или «н» (нет).\n"));
  assert.strictEqual(s.prompt(), "Продолжить? [д/н]");
});

test("history: the answers of that prompt, newest first, else all", () => {
  const h = new History();
  h.add("A: ", "1 0 0");
  h.add("B: ", "0 0 1");
  h.add("A: ", "2 0 0");
  h.add("A: ", "1 0 0");
  h.add("A: ", "");
  let n = h.start("A: ", "typed");
  assert.deepStrictEqual([n.up(), n.up(), n.up(), n.down(), n.down(), n.down()], ["1 0 0", "2 0 0", "2 0 0", "1 0 0", "typed", "typed"]);
  n = h.start("B: ", "");
  assert.deepStrictEqual([n.up(), n.up()], ["0 0 1", "0 0 1"]);
  n = h.start("C: ", "");
  assert.deepStrictEqual([n.up(), n.up(), n.up(), n.up()], ["1 0 0", "2 0 0", "0 0 1", "0 0 1"]);
  assert.strictEqual(new History().start("A: ", "x").up(), "x");
});
