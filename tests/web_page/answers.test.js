// Answers in a link and from a file: what goes in comes back exactly.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const A = require(path.join(__dirname, "../../tools/web/answers.js"));

const TEXTS = [
  "1\n0 0 0\n0 0 1\n0 0.1 0\n0 0 0\n143\n0.1\n",
  "3\r\n1 0 0\n\n  -2e-7  +1.5E+300\t0\n",
  "Продолжить? д\nёЁ «0,01» — 1,5 0 0\n",
  "a&b=c#d+e%20f?g/h\\i'\"<>\n",
  "\u00a0\u2212\u202f\u{1F600}",
  "",
];

test("#answers= round trip", () => {
  for (const t of TEXTS) {
    const url = A.link("file:///home/u/pole-web.html", t);
    assert.match(url, /^file:\/\/\/home\/u\/pole-web\.html#answers=[A-Za-z0-9%\-_.!~*'()]*$/);
    assert.strictEqual(A.fromHash(new URL(url).hash), t, JSON.stringify(t));
  }
});

test("the link's text, literally", () => {
  assert.strictEqual(A.link("file:///p/pole-web.html#answers=old", "1\n0 0 0\n"), "file:///p/pole-web.html#answers=1%0A0%200%200%0A");
  assert.strictEqual(A.link("x.html", "д+1"), "x.html#answers=%D0%B4%2B1");
  assert.strictEqual(A.fromHash("#lang=en&answers=1%0A2+3&view=xy"), "1\n2+3");
  assert.strictEqual(A.fromHash("answers=%D0%B4"), "д");
  assert.strictEqual(A.fromHash("#lang=en"), null);
  assert.strictEqual(A.fromHash(""), null);
  assert.strictEqual(A.fromHash("#answers=%E0%A4"), null);
});

test("the part after #, and a link or that part pasted", () => {
  for (const t of TEXTS) {
    const frag = A.fragment(t);
    assert.strictEqual(A.link("https://school.example/pole-web.html#lang=en", t), "https://school.example/pole-web.html" + frag);
    for (const pasted of [frag, frag.slice(1), "file:///C:/Users/t/Desktop/pole-web.html" + frag, "  https://s.example/p.html" + frag + "&lang=en\n"])
      assert.strictEqual(A.fromPasted(pasted), t, JSON.stringify([t, pasted]));
  }
  assert.strictEqual(A.fragment("1\n0 0 0\n"), "#answers=1%0A0%200%200%0A");
  // Not a link: answers, a link without answers, a broken one.
  for (const other of ["1\n0 0 0\n", "answers", "#lang=en", "file:///p/pole-web.html", "#answers=1 2", "x#answers=%E0%A4", "", "0 0 1"])
    assert.strictEqual(A.fromPasted(other), null, JSON.stringify(other));
});

test("lines to type", () => {
  const cases = [["1\n2 3\n", ["1", "2 3"]], ["1\r\n2\r3", ["1", "2", "3"]], ["1\n\n2\n\n", ["1", "", "2", ""]], ["", []], ["x", ["x"]]];
  for (const [t, want] of cases) assert.deepStrictEqual(A.lines(t), want, JSON.stringify(t));
});

test("a file's bytes: UTF-8, its mark left out, else Windows-1251", () => {
  const cases = [
    [[0x31, 0x0a], "1\n"],
    [[0xef, 0xbb, 0xbf, 0xd0, 0xb4, 0x0a], "д\n"],
    [[0xe4, 0x0a, 0xb8], "д\nё"],       // Windows-1251 д, ё
    [[0x31, 0x2c, 0x35, 0x20, 0xd7], "1,5 Ч"],
  ];
  for (const [b, want] of cases) assert.strictEqual(A.decode(new Uint8Array(b)), want, JSON.stringify(b));
});
