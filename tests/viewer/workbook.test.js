// The workbook's writer (tools/viewer/workbook.js): its zip container read
// back by the structure of PKWARE's APPNOTE.TXT, section 4.3 (local
// headers, central directory, its end) and
// inflated by node's zlib; CRC-32 against the bitwise definition; the
// numbers, names, times, projections and thinning as tables of cases.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const zlib = require("zlib");
const path = require("path");
const W = require(path.join(__dirname, "../../tools/viewer/workbook.js"));
const T = require(path.join(__dirname, "../../tools/viewer/trajectory.js"));

// CRC-32 bit by bit, as APPNOTE.TXT defines it (section 4.4.7: the
// polynomial 0x04C11DB7, reflected: 0xEDB88320; preset and inverted).
function crcBits(b) {
  let c = 0xffffffff;
  for (const x of b) {
    c ^= x;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}

test("CRC-32: the check value, and bit by bit on lengths around the 8-byte steps", () => {
  assert.strictEqual(W.crc32(new TextEncoder().encode("123456789")), 0xcbf43926);
  assert.strictEqual(W.crc32(new Uint8Array(0)), 0);
  let seed = 7;
  const rnd = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) & 0xff;
  for (const n of [1, 7, 8, 9, 15, 16, 17, 1000, 4099]) {
    const b = Uint8Array.from({ length: n }, rnd);
    assert.strictEqual(W.crc32(b), crcBits(b), `length ${n}`);
    // In two pieces, continued.
    const k = n >> 1;
    assert.strictEqual(W.crc32(b.subarray(k), W.crc32(b.subarray(0, k))), crcBits(b), `length ${n} in two`);
  }
});

// A zip's entries read by its central directory, each checked against its
// local header and its data inflated (method 8) or taken (0).
function unzip(z) {
  const dv = new DataView(z.buffer, z.byteOffset, z.length);
  const eocd = z.length - 22;
  assert.strictEqual(dv.getUint32(eocd, true), 0x06054b50, "end of central directory signature");
  const count = dv.getUint16(eocd + 10, true), size = dv.getUint32(eocd + 12, true), start = dv.getUint32(eocd + 16, true);
  assert.strictEqual(dv.getUint16(eocd + 8, true), count);
  assert.strictEqual(start + size, eocd, "the central directory ends where its end record begins");
  const out = new Map();
  let at = start;
  for (let i = 0; i < count; i++) {
    assert.strictEqual(dv.getUint32(at, true), 0x02014b50, "central file header signature");
    const method = dv.getUint16(at + 10, true), crc = dv.getUint32(at + 16, true);
    const packed = dv.getUint32(at + 20, true), length = dv.getUint32(at + 24, true);
    const nameLen = dv.getUint16(at + 28, true), extra = dv.getUint16(at + 30, true), comment = dv.getUint16(at + 32, true);
    const offset = dv.getUint32(at + 42, true);
    const name = new TextDecoder().decode(z.subarray(at + 46, at + 46 + nameLen));
    assert.strictEqual(dv.getUint16(at + 8, true) & 8, 0, "no data descriptor");
    // The local header says the same.
    assert.strictEqual(dv.getUint32(offset, true), 0x04034b50, `${name}: local file header signature`);
    assert.deepStrictEqual([10, 14, 18, 22].map((o) => o === 10 ? dv.getUint16(offset + 8, true) : dv.getUint32(offset + o, true)),
      [method, crc, packed, length], `${name}: local header and central directory agree`);
    const ln = dv.getUint16(offset + 26, true), le = dv.getUint16(offset + 28, true);
    const data = z.subarray(offset + 30 + ln + le, offset + 30 + ln + le + packed);
    const bytes = method === 8 ? new Uint8Array(zlib.inflateRawSync(data)) : method === 0 ? data : assert.fail(`method ${method}`);
    assert.strictEqual(bytes.length, length, `${name}: its size`);
    assert.strictEqual(crcBits(bytes), crc, `${name}: its CRC-32`);
    out.set(name, new TextDecoder().decode(bytes));
    at += 46 + nameLen + extra + comment;
  }
  assert.strictEqual(at, eocd);
  return out;
}

async function zipOf(entries, deflate) {
  const sink = new W.MemorySink();
  const zip = new W.Zip(sink, deflate, new Date(2026, 11, 17, 22, 30, 14));
  for (const [name, data] of entries) await zip.entry(name, data);
  await zip.finish();
  return sink.bytes();
}

test("zip: stored and deflated entries read back, a streamed one in pieces, a UTF-8 name", async () => {
  const big = "0.1 0.2 0.3\n".repeat(50000);
  async function* pieces() { for (let i = 0; i < 5; i++) yield big.slice(i * 1000, (i + 1) * 1000); yield ""; yield new TextEncoder().encode("end"); }
  for (const deflate of [null, W.nodeDeflate(zlib, 6)]) {
    const z = await zipOf([["a.xml", "<a/>"], ["Ответы/b.txt", big], ["empty", ""], ["streamed", pieces()]], deflate);
    const got = unzip(z);
    assert.deepStrictEqual([...got.keys()], ["a.xml", "Ответы/b.txt", "empty", "streamed"]);
    assert.strictEqual(got.get("a.xml"), "<a/>");
    assert.strictEqual(got.get("Ответы/b.txt"), big);
    assert.strictEqual(got.get("empty"), "");
    assert.strictEqual(got.get("streamed"), big.slice(0, 5000) + "end");
    if (deflate) assert.ok(z.length < big.length / 20, `deflated: ${z.length} bytes`);
    // The time and date of every local header: 22:30:14 on 2026-12-17 (MS-DOS, two-second steps).
    const dv = new DataView(z.buffer);
    assert.strictEqual(dv.getUint16(10, true), (22 << 11) | (30 << 5) | 7);
    assert.strictEqual(dv.getUint16(12, true), ((2026 - 1980) << 9) | (12 << 5) | 17);
  }
});

test("numbers as cells: the shortest spelling that reads back as the same double", () => {
  const cases = [[0.1, "0.1"], [1234570, "1234570"], [5e-324, "5e-324"], [-0, "-0"], [0, "0"], [1.7976931348623157e308, "1.7976931348623157e+308"],
    [1e-7, "1e-7"], [0.05006489568512741, "0.05006489568512741"], [-2.22507e-308, "-2.22507e-308"]];
  for (const [v, s] of cases) {
    assert.strictEqual(W.num(v), s);
    assert.ok(Object.is(Number(W.num(v)), v), `${s} reads back`);
  }
});

test("XML text: escapes, and characters XML 1.0 does not hold replaced", () => {
  assert.strictEqual(W.xml('a<b>&"c"'), "a&lt;b&gt;&amp;&quot;c&quot;");
  assert.strictEqual(W.xml("x\u0001y\u001bz\ttab"), "x\ufffdy\ufffdz\ttab");
  assert.strictEqual(W.xml("\ud83d\ude00 ok \ud83d end"), "\ud83d\ude00 ok \ufffd end");
  assert.strictEqual(W.xml("Ответы |Δr|"), "Ответы |Δr|");
});

test("columns, sheet names, ordinals, times of the steps", () => {
  assert.deepStrictEqual([1, 2, 3, 4, 11, 12, 13, 21, 22, 101, 111, 112].map(W.nth).join(" "),
    "1st 2nd 3rd 4th 11th 12th 13th 21st 22nd 101st 111th 112th");
  assert.deepStrictEqual([0, 1, 25, 26, 27, 51, 52, 701, 702, 16383].map(W.column),
    ["A", "B", "Z", "AA", "AB", "AZ", "BA", "ZZ", "AAA", "XFD"]);
  assert.deepStrictEqual(["Zapis.txt", "run[1]:a*b?.txt", "a/b\\c", "", "Ответы.txt", "ответы", "x".repeat(40) + ".txt", "'q'.txt", "two.dots.txt"].map(W.sheetName),
    ["Zapis", "run_1__a_b_", "a_b_c", "Zapis", "Zapis", "Zapis", "x".repeat(31), "q", "two.dots"]);
  // k·Δt, the double nearest the decimal product.
  const cases = [["0.05", 3, 0.15], ["0.1", 3, 0.3], ["0.000107", 1000000, 107], ["0.000107", 999999, 106.999893], ["1", 7, 7],
    ["0.01", 2734, 27.34], ["2.5e-3", 4, 0.01], ["0.3", 10, 3]];
  for (const [dt, k, want] of cases) assert.strictEqual(W.stepTime(dt, Number(dt))(k), want, `${k} * ${dt}`);
});

test("the projection: the plane across the axis of least extent, z on a tie", () => {
  const cases = [
    [[-6, -6, 0], [6, 6, 5.35], "xy"],              // the flat helix of the gyration example
    [[-1, -1, 0], [1, 1, 30], "yz"],                // a long helix: across x, on a tie of x and y
    [[0, -1, -1], [1e-4, 1, 1], "yz"],              // in the plane x = 0
    [[-3, 2, -1], [3, 2, 1], "xz"],                 // in the plane y = 2
    [[0, 0, 0], [5, 0, 0], "xy"],                   // a straight line along x
    [[1, 1, 1], [1, 1, 1], "xy"],                   // a point
    [[-1e308, -1e-300, 0], [1e308, 1e-300, 1], "xz"]
  ];
  for (const [lo, hi, want] of cases) {
    const p = W.projection({ lo, hi });
    assert.strictEqual("xyz"[p.u] + "xyz"[p.v], want, JSON.stringify([lo, hi]));
  }
});

test("turning points: where a coordinate turns back, and where the run stops being finite", () => {
  const tr = new W.Turns(100);
  // x: 0 1 2 2 1 0 1; y rises; z: 0 0 0 0 0 0 0; then a position that is not finite, and finite again.
  const pos = [[0, 0, 0], [1, 1, 0], [2, 2, 0], [2, 3, 0], [1, 4, 0], [0, 5, 0], [1, 6, 0], [NaN, 7, 0], [3, 8, 0]];
  pos.forEach((p, k) => tr.add(k, p[0], p[1], p[2], p.every((v) => v - v === 0) ? 1 : 0));
  assert.deepStrictEqual(tr.list, [3, 5, 6, 7, 8]);
  const few = new W.Turns(2);
  pos.forEach((p, k) => few.add(k, p[0], p[1], p[2], 1));
  assert.strictEqual(few.over, true);
});

test("a run longer than a sheet: every k-th position, with the start, the end and the turning points", () => {
  // A sheet of 11 rows: a header and 10 positions.
  const none = W.selection(10, [], 11);
  assert.strictEqual(none.thinned, false);
  const s = W.selection(25, [7, 13], 11);
  const rows = [...Array(25).keys()].filter(s.keep);
  assert.ok(rows.length <= 10 && rows.length === s.rows, `${rows}`);
  assert.ok(rows.includes(0) && rows.includes(24) && rows.includes(7) && rows.includes(13), `${rows}`);
  assert.deepStrictEqual(rows, [0, 4, 7, 8, 12, 13, 16, 20, 24]);
  assert.strictEqual(s.every, 4);
  // Too many turning points for the sheet: every k-th, the start and the end.
  const many = W.selection(100, [...Array(50).keys()].map((i) => 2 * i + 1), 11);
  assert.strictEqual(many.turnsKept, false);
  const r2 = [...Array(100).keys()].filter(many.keep);
  assert.ok(r2.length <= 10 && r2[0] === 0 && r2[r2.length - 1] === 99, `${r2}`);
  // Asked for: every 3rd of a short run.
  const asked = W.selection(10, [], 11, 3);
  assert.deepStrictEqual([...Array(10).keys()].filter(asked.keep), [0, 3, 6, 9]);
});

test("the answers as the program asks them", () => {
  const g = W.answersOf("1\n1 0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n");
  assert.deepStrictEqual(g.rows.map((r) => [r.label, r.values]), [["menu", [1]], ["V", [1, 0, 0.05]], ["B", [0, 0, 1]], ["E", [0, 0, 0]],
    ["X", [0, 0, 0]], ["T", [107]], ["dt", [0.05]]]);
  assert.strictEqual(g.dtText, "0.05");
  // Typed at a terminal, with a refused answer asked again; CRLF; a byte-order mark.
  const t = W.answersOf("\ufeff2\r\n1 0 0\r\n0 0 0\r\n0,1 1 0\r\n0 0.1 0\r\n0 0 1\r\n10\r\n0.01\r\n", true);
  assert.deepStrictEqual(t.rows.map((r) => r.label + " " + r.text), ["menu 2", "X 1 0 0", "S 0 0 0", "V 0 0.1 0", "B 0 0 1", "T 10", "dt 0.01"]);
  // The power law: the exponents on two lines or on one.
  const p = W.answersOf("3\n1 0 0\n0 0 0\n0 0 100\n0 1 0\n-2 -2 -2 -10 -10 -10\n6.25\n0.002\n");
  assert.deepStrictEqual(p.rows.map((r) => r.label + " " + r.text).slice(5), ["abc -2 -2 -2", "def -10 -10 -10", "T 6.25", "dt 0.002"]);
  assert.strictEqual(W.answersOf("hello\n"), null);
  // Piped, the comma stops the program before a run: no answers of a run.
  assert.strictEqual(W.answersOf("2\n1 0 0\n0 0 0\n0,1 1 0\n0 0.1 0\n0 0 1\n10\n0.01\n"), null);
  assert.strictEqual(W.answersOf("7\n1 2 3\n"), null);
});

test("a workbook of a small run: its parts, rows and chart", async () => {
  const t = T.read(new TextEncoder().encode("1 0 0\n0.5 0.866025 0\n-0.5 0.866025 0\ninf 0 0\n-1 1.22465e-16 0\n-1 1.22465e-16 0\n"));
  const p = W.plan(t, { name: "Zapis.txt", dt: 0.1, dtText: "0.1", lang: "ru", summary: "5 позиций",
    answers: W.answersOf("1\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0.3\n0.1\n").rows });
  const sink = new W.MemorySink();
  await W.write(p, W.feedArrays(t), sink, W.nodeDeflate(zlib));
  const parts = unzip(sink.bytes());
  assert.deepStrictEqual([...parts.keys()], ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
    "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/_rels/sheet1.xml.rels",
    "xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels", "xl/charts/chart1.xml"]);
  const sheet = parts.get("xl/worksheets/sheet1.xml");
  const rows = [...sheet.matchAll(/<row r="(\d+)">(.*?)<\/row>/g)];
  assert.strictEqual(rows.length, 6, "the header and five positions, the repeat left out");
  assert.match(rows[0][2], /шаг.*t.*x.*y.*z.*\|Δr\|/);
  assert.match(rows[1][2], /^<c r="A2"><v>1<\/v><\/c><c r="B2"><v>0.1<\/v><\/c><c r="C2"><v>1<\/v><\/c><c r="D2"><v>0<\/v><\/c><c r="E2"><v>0<\/v><\/c><c r="H2"/);
  assert.match(rows[3][2], /<c r="B4"><v>0.3<\/v><\/c>/);
  assert.match(rows[4][2], /<c r="C5" t="inlineStr"><is><t xml:space="preserve">inf<\/t><\/is><\/c>/);
  assert.match(rows[4][2], /<c r="F5" t="inlineStr"><is><t xml:space="preserve">nan<\/t>/);
  assert.match(rows[5][2], /<c r="C6"><v>-1<\/v><\/c><c r="D6"><v>1.22465e-16<\/v><\/c>/);
  assert.match(sheet, /строка 6, повтор, не включена/);
  const chart = parts.get("xl/charts/chart1.xml");
  assert.match(chart, /<c:scatterChart>/);
  assert.match(chart, /<c:xVal><c:numRef><c:f>'Zapis'!\$C\$2:\$C\$6<\/c:f><\/c:numRef><\/c:xVal><c:yVal><c:numRef><c:f>'Zapis'!\$D\$2:\$D\$6<\/c:f>/);
  assert.match(chart, /Zapis.txt: 5 позиций, Δt = 0.1/);
  assert.match(chart, /плоскость XY, z = 0/);
  assert.match(parts.get("xl/workbook.xml"), /<sheet name="Zapis" sheetId="1" r:id="rId1"\/><sheet name="Ответы" sheetId="2" r:id="rId2"\/>/);
  assert.match(parts.get("xl/worksheets/sheet2.xml"), /V, начальная скорость.*<v>0<\/v>.*<v>1<\/v>.*<v>0<\/v>/);
});
