/* A run of pole as a workbook (.xlsx, Office Open XML) that a spreadsheet
 * opens with a double-click, right in every locale: the numbers are
 * stored as numbers (the document's own notation, never the locale's), so
 * no decimal separator is ever guessed.
 *
 * The one writer of the three routes: tools/table-trajectory (node), the
 * viewer page's button and the program page's button (both in a worker,
 * workbook-ui.js). The workbook holds
 *   - the run's sheet, named after the file: a header row (step, t where
 *     the time step is known, x, y, z, |Δr|), then one row a position, the
 *     line k of the file as step k (the position after k steps, at time
 *     k·Δt); pole's repeat of the last position is left out, as the viewer
 *     leaves it out, and a note beside the table says so; every value the
 *     double the file's text denotes, written in its shortest round-trip
 *     spelling (a coordinate that is not finite as the text inf, -inf or
 *     nan: a cell holds no such number);
 *   - an XY (scatter) chart beside the table of the projection the viewer
 *     shows a run in: the plane across the axis of least extent (for a run
 *     in a plane, that plane), with one scale on both axes, titled with the
 *     file and the run, both axes named;
 *   - the sheet «Ответы»: the run's answers, when they are known, and the
 *     theory set against the measured values (rows given by the caller).
 * A sheet holds 1,048,576 rows: a longer run is written as every k-th
 * position, with the start, the end and every turning point (where a
 * coordinate turns back) kept, and the sheet says so (plan()).
 *
 *   const p = PoleWorkbook.plan(t, { name: "Zapis.txt", dt: 0.05, lang: "ru" })
 *       t: the reader's result (n, repeat, ext, and for thinning xyz and
 *       finite, or turning, see plan); p.rows, p.every, p.thinned
 *   await PoleWorkbook.write(p, feed, sink, deflate)
 *       feed(sheet): async; calls sheet.add(k, x, y, z, finite) for every
 *       position k = 0..n-1 in order (the writer keeps the rows of the
 *       plan), and awaits sheet.flush() now and then (after a few thousand);
 *       sink: { write(bytes), patch(offset, bytes) } (see Zip);
 *       deflate: a function giving a Deflater, or null (entries stored)
 *
 * The zip container is the part of it a workbook needs (PKWARE's
 * APPNOTE.TXT, section 4.3): local headers, stored or deflated
 * entries, the central directory and its end; no ZIP64 (an entry of 4 GB
 * and more is refused; a sheet of 1,048,576 rows is about 200 MB).
 *
 * Works as a CommonJS module (node) and as a browser global, PoleWorkbook;
 * in a worker too (it names nothing of a page). */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleWorkbook = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // ---- CRC-32 of the zip format (APPNOTE 4.4.7): the reflected polynomial
  // 0xEDB88320, started at all ones and inverted at the end; eight tables,
  // so that eight bytes take one step (the sheet is most of a workbook's
  // bytes, and this runs over every one of them).
  //   crc32(bytesOf("123456789")) = 0xCBF43926   (the check value of CRC-32)
  const TABLES = (function () {
    const t = new Int32Array(8 * 256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c;
    }
    for (let n = 0; n < 256; n++) {
      let c = t[n];
      for (let s = 1; s < 8; s++) { c = t[c & 0xff] ^ (c >>> 8); t[256 * s + n] = c; }
    }
    return t;
  })();
  function crc32(bytes, crc) {
    let c = (crc === undefined ? 0 : crc) ^ -1, i = 0;
    const n = bytes.length, T = TABLES;
    for (; i + 8 <= n; i += 8) {
      const a = c ^ (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24);
      c = T[1792 + (a & 0xff)] ^ T[1536 + ((a >>> 8) & 0xff)] ^ T[1280 + ((a >>> 16) & 0xff)] ^ T[1024 + (a >>> 24)] ^
        T[768 + bytes[i + 4]] ^ T[512 + bytes[i + 5]] ^ T[256 + bytes[i + 6]] ^ T[bytes[i + 7]];
    }
    for (; i < n; i++) c = T[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }

  // An English ordinal: 2nd, 3rd, 11th, 21st.
  function nth(k) {
    const t = k % 100, u = k % 10;
    return k + (t >= 11 && t <= 13 ? "th" : u === 1 ? "st" : u === 2 ? "nd" : u === 3 ? "rd" : "th");
  }

  const encoder = new TextEncoder();
  const utf8 = (s) => encoder.encode(s);

  // ---- The zip container. Entries are written one after another into a
  // sink: { write(bytes) -> maybe a promise, patch(offset, bytes) } that
  // keeps them in order; a local header goes out first, with its CRC and
  // sizes filled in by patch once the entry's data is through (so that no
  // entry is ever held whole, and no data descriptor is needed).
  // deflate(): a Deflater { push(bytes) -> promise of the compressed bytes
  // so far (an array), end() -> promise of the rest }, raw deflate (RFC
  // 1951) as method 8 has it; null: every entry stored (method 0).
  const LIMIT32 = 0xffffffff;
  function u16(b, o, v) { b[o] = v & 0xff; b[o + 1] = (v >>> 8) & 0xff; }
  function u32(b, o, v) { b[o] = v & 0xff; b[o + 1] = (v >>> 8) & 0xff; b[o + 2] = (v >>> 16) & 0xff; b[o + 3] = (v >>> 24) & 0xff; }
  // MS-DOS time and date (APPNOTE 4.4.6) of a Date, in local time as
  // unzip shows it; 1980-01-01 for anything earlier.
  function dosTime(d) {
    if (d.getFullYear() < 1980) return { time: 0, date: (1 << 5) | 1 };
    return { time: (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
      date: ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate() };
  }

  function Zip(sink, deflate, when) {
    this.sink = sink;
    this.deflate = deflate || null;
    this.at = 0;
    this.entries = [];
    this.stamp = dosTime(when || new Date());
  }
  Zip.prototype.put = async function (bytes) {
    const at = this.at;
    this.at += bytes.length;
    await this.sink.write(bytes);
    return at;
  };
  // One entry: its name, and its data as a string, bytes, or an async
  // iterator of strings or bytes (the data is then never whole).
  Zip.prototype.entry = async function (name, data) {
    const nameBytes = utf8(name), method = this.deflate ? 8 : 0;
    const head = new Uint8Array(30 + nameBytes.length);
    u32(head, 0, 0x04034b50);          // local file header signature
    u16(head, 4, 20);                  // version needed to extract: 2.0 (deflate)
    u16(head, 6, 1 << 11);             // flags: the name is UTF-8
    u16(head, 8, method);
    u16(head, 10, this.stamp.time);
    u16(head, 12, this.stamp.date);
    // CRC-32 and the sizes (14, 18, 22) are filled in below.
    u16(head, 26, nameBytes.length);
    u16(head, 28, 0);                  // no extra field
    head.set(nameBytes, 30);
    const offset = await this.put(head);
    let crc = 0, size = 0, packed = 0;
    const d = this.deflate ? this.deflate() : null;
    const out = async (parts) => { for (const p of parts) { packed += p.length; await this.put(p); } };
    const take = async (piece) => {
      const b = typeof piece === "string" ? utf8(piece) : piece;
      if (!b.length) return;
      crc = crc32(b, crc);
      size += b.length;
      if (d) await out(await d.push(b)); else { packed += b.length; await this.put(b); }
    };
    if (typeof data === "string" || data instanceof Uint8Array) await take(data);
    else for await (const piece of data) await take(piece);
    if (d) await out(await d.end());
    if (size > LIMIT32 || packed > LIMIT32 || this.at > LIMIT32)
      throw new Error("the workbook is larger than a zip file without ZIP64 holds (4 GB)");
    const fill = new Uint8Array(12);
    u32(fill, 0, crc); u32(fill, 4, packed); u32(fill, 8, size);
    await this.sink.patch(offset + 14, fill);
    this.entries.push({ nameBytes, method, crc, packed, size, offset });
  };
  // The central directory (APPNOTE 4.3.12) and its end (4.3.16).
  Zip.prototype.finish = async function () {
    const start = this.at;
    for (const e of this.entries) {
      const c = new Uint8Array(46 + e.nameBytes.length);
      u32(c, 0, 0x02014b50);           // central file header signature
      u16(c, 4, 20);                   // version made by: MS-DOS attributes, 2.0
      u16(c, 6, 20);                   // version needed to extract
      u16(c, 8, 1 << 11);
      u16(c, 10, e.method);
      u16(c, 12, this.stamp.time);
      u16(c, 14, this.stamp.date);
      u32(c, 16, e.crc);
      u32(c, 20, e.packed);
      u32(c, 24, e.size);
      u16(c, 28, e.nameBytes.length);
      // extra field, comment, disk number, internal and external
      // attributes: none, 0.
      u32(c, 42, e.offset);
      c.set(e.nameBytes, 46);
      await this.put(c);
    }
    const size = this.at - start;
    const end = new Uint8Array(22);
    u32(end, 0, 0x06054b50);           // end of central directory signature
    u16(end, 8, this.entries.length);  // entries on this disk
    u16(end, 10, this.entries.length); // entries in all
    u32(end, 12, size);
    u32(end, 16, start);
    await this.put(end);
    if (this.at > LIMIT32) throw new Error("the workbook is larger than a zip file without ZIP64 holds (4 GB)");
    return this.at;
  };

  // A sink that keeps the parts in memory, for a Blob: patch writes into
  // the part that holds the offset (a local header, never split).
  function MemorySink() { this.parts = []; this.starts = []; this.size = 0; }
  MemorySink.prototype.write = function (bytes) {
    this.parts.push(bytes); this.starts.push(this.size); this.size += bytes.length;
  };
  MemorySink.prototype.patch = function (offset, bytes) {
    let lo = 0, hi = this.starts.length - 1;
    while (lo < hi) { const m = (lo + hi + 1) >> 1; if (this.starts[m] <= offset) lo = m; else hi = m - 1; }
    this.parts[lo].set(bytes, offset - this.starts[lo]);
  };
  // All the parts as one array (for node's tests and small workbooks).
  MemorySink.prototype.bytes = function () {
    const out = new Uint8Array(this.size);
    this.parts.forEach((p, i) => out.set(p, this.starts[i]));
    return out;
  };

  // The browser's own deflate (CompressionStream, "deflate-raw"), or null
  // where there is none: a browser before it stores the entries.
  function browserDeflate() {
    if (typeof CompressionStream === "undefined") return null;
    try { new CompressionStream("deflate-raw"); } catch (e) { return null; }
    return function () {
      const cs = new CompressionStream("deflate-raw"), w = cs.writable.getWriter(), r = cs.readable.getReader();
      let got = [], failed = null;
      const reading = (async () => {
        try {
          for (;;) { const c = await r.read(); if (c.done) return; got.push(c.value); }
        } catch (e) { failed = e; }
      })();
      const take = () => { if (failed) throw failed; const g = got; got = []; return g; };
      return {
        push: async (b) => { await w.ready; w.write(b); await w.ready; return take(); },
        end: async () => { await w.close(); await reading; return take(); }
      };
    };
  }
  // node's zlib (a raw deflate stream).
  function nodeDeflate(zlib, level) {
    return function () {
      const z = zlib.createDeflateRaw({ level: level === undefined ? 6 : level });
      let got = [], failed = null;
      z.on("data", (c) => got.push(new Uint8Array(c.buffer, c.byteOffset, c.length)));
      z.on("error", (e) => { failed = e; });
      const take = () => { if (failed) throw failed; const g = got; got = []; return g; };
      return {
        // The stream compresses in node's thread pool while the next batch
        // is made: a push waits only when the stream holds more than its
        // high-water mark.
        push: (b) => new Promise((resolve, reject) => {
          if (z.write(b)) { try { resolve(take()); } catch (e) { reject(e); } return; }
          z.once("drain", () => { try { resolve(take()); } catch (e) { reject(e); } });
        }),
        end: () => new Promise((resolve, reject) => {
          z.on("end", () => { try { resolve(take()); } catch (e) { reject(e); } });
          z.end();
        })
      };
    };
  }

  // ---- XML.
  // Text as XML character data: the five escapes, and the characters XML
  // 1.0 does not allow (control characters, lone surrogates) as U+FFFD.
  function xml(s) {
    return String(s).replace(/[&<>"]/g, (c) => (c === "&" ? "&amp;" : c === "<" ? "&lt;" : c === ">" ? "&gt;" : "&quot;"))
      .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(^|[^\ud800-\udbff])[\udc00-\udfff]/g,
        (m, before) => (before !== undefined && m.length === 2 ? before + "\ufffd" : "\ufffd"));
  }
  // A number as a cell's value: the shortest decimal that reads back as
  // the same double (JavaScript's own String does exactly that), with the
  // sign of a negative zero kept.
  //   num(0.1) = "0.1", num(1234570) = "1234570", num(5e-324) = "5e-324", num(-0) = "-0"
  function num(v) { return v === 0 && 1 / v < 0 ? "-0" : String(v); }
  // The column letters of index i (0 = A).
  function column(i) {
    let s = "";
    for (i++; i > 0; i = Math.floor((i - 1) / 26)) s = String.fromCharCode(65 + ((i - 1) % 26)) + s;
    return s;
  }
  function inlineString(ref, text, style) {
    return `<c r="${ref}"${style ? ` s="${style}"` : ""} t="inlineStr"><is><t xml:space="preserve">${xml(text)}</t></is></c>`;
  }
  function numberCell(ref, v, style) {
    if (v - v !== 0) return inlineString(ref, v !== v ? "nan" : v > 0 ? "inf" : "-inf", style);
    return `<c r="${ref}"${style ? ` s="${style}"` : ""}><v>${num(v)}</v></c>`;
  }
  const NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' +
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
  const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';

  // ---- The texts of the workbook, in the language of the page (or of the
  // tool's locale).
  const TEXTS = {
    en: {
      step: "step", time: "t", answers: "Ответы",
      repeat: (line) => `pole writes the last position twice: line ${line}, its repeat, is left out.`,
      dt: (dt) => `t = step · Δt, Δt = ${dt} (from the answers); line k of the file is the position after k steps.`,
      noDt: "Line k of the file is the position after k steps; with the answers (the time step) the table has the time too.",
      dr: "|Δr|: the distance from the position before (the speed times the step).",
      over: (n) => `The run has ${n} positions, more than the 1,048,575 rows a sheet holds under its header.`,
      thinned: (every, rows, turns) => `Every ${nth(every)} position is written (${rows} rows), with the start, the end and ` +
        `${turns} turning points (where a coordinate turns back); the step column gives each row's step.`,
      thinnedNoTurns: (every, rows) => `Every ${nth(every)} position is written (${rows} rows), with the start and the end; ` +
        `the turning points were too many to keep; the step column gives each row's step.`,
      notFinite: "A coordinate that is not finite is the text inf, -inf or nan.",
      projection: (p) => `${p} projection`, plane: (p, axis, v) => `plane ${p}, ${axis} = ${v}`,
      steps: (dt) => `Δt = ${dt}`,
      asked: { menu: "menu: 1 uniform fields, 2 point source, 3 power law", V: "V, the start velocity",
        B: "B, the uniform magnetic field", E: "E, the uniform electric field", X: "X, the start position",
        S: "S, the source point of E", M: "M, the source point of B", abc: "a, b, c, the exponents of E", def: "d, e, f, the exponents of B",
        T: "T, the total time", dt: "Δt, the time step" },
      answersHead: ["answer", "", "", ""], noAnswers: "The answers of this run are not known: give the answers file " +
        "(table-trajectory -a FILE, or Answers… on the viewer page) to see them and the theory here.",
      theoryHead: ["quantity", "theory", "measured", "relative difference", "note"]
    },
    ru: {
      step: "шаг", time: "t", answers: "Ответы",
      repeat: (line) => `pole пишет последнее положение дважды: строка ${line}, повтор, не включена.`,
      dt: (dt) => `t = шаг · Δt, Δt = ${dt} (из ответов); строка k файла — положение после k шагов.`,
      noDt: "Строка k файла — положение после k шагов; с ответами (шагом по времени) в таблице есть и время.",
      dr: "|Δr| — расстояние от предыдущего положения (скорость, умноженная на шаг).",
      over: (n) => `В расчёте ${n} положений — больше 1 048 575 строк, которые лист вмещает под заголовком.`,
      thinned: (every, rows, turns) => `Записано каждое ${every}-е положение (строк: ${rows}), а также начало, конец и ` +
        `точки поворота (где координата меняет направление; их ${turns}); столбец «шаг» даёт шаг каждой строки.`,
      thinnedNoTurns: (every, rows) => `Записано каждое ${every}-е положение (строк: ${rows}), а также начало и конец; ` +
        `точек поворота слишком много, чтобы их сохранить; столбец «шаг» даёт шаг каждой строки.`,
      notFinite: "Нечисловая координата записана текстом inf, -inf или nan.",
      projection: (p) => `проекция ${p}`, plane: (p, axis, v) => `плоскость ${p}, ${axis} = ${v}`,
      steps: (dt) => `Δt = ${dt}`,
      asked: { menu: "меню: 1 однородное, 2 стандартное, 3 произвольное", V: "V, начальная скорость",
        B: "B, однородное магнитное поле", E: "E, однородное электрическое поле", X: "X, начальное положение",
        S: "S, точка источника E", M: "M, точка источника B", abc: "a, b, c — степени E", def: "d, e, f — степени B",
        T: "T, время", dt: "Δt, шаг по времени" },
      answersHead: ["ответ", "", "", ""], noAnswers: "Ответы этого расчёта неизвестны: укажите файл ответов " +
        "(table-trajectory -a ФАЙЛ или «Ответы…» на странице просмотра), чтобы увидеть их и теорию здесь.",
      theoryHead: ["величина", "теория", "по траектории", "относительная разница", "примечание"]
    }
  };

  // ---- The plan: what the workbook holds of a run.
  const SHEET_ROWS = 1048576;          // rows of a sheet (Excel's and LibreOffice's limit)
  const AXES = ["x", "y", "z"];

  // The projection a chart shows: as the viewer lays its grid in 3D, the
  // plane across the axis of least extent, z on a tie (then x); for a run
  // in a plane that plane, for a straight line along an axis or a point
  // the plane with z. { u, v, flat } axis indices, u before v in the order
  // x, y, z.
  //   projection({ lo: [-6, -6, 0], hi: [6, 6, 5] })      -> { u: 0, v: 1, flat: 2 }   (XY: a flat helix's circles)
  //   projection({ lo: [0, 0, 2], hi: [3, 1, 2] })        -> { u: 0, v: 1, flat: 2 }   (the plane z = 2)
  //   projection({ lo: [0, -1, -1], hi: [1e-4, 1, 1] })   -> { u: 1, v: 2, flat: 0 }   (YZ)
  function projection(ext) {
    const d = [0, 1, 2].map((k) => halfWidthOf(ext.lo[k], ext.hi[k]));
    let thin = 2;
    for (let k = 0; k < 3; k++) if (d[k] < d[thin]) thin = k;
    const [u, v] = [0, 1, 2].filter((k) => k !== thin);
    return { u, v, flat: thin };
  }
  // Half of hi - lo, which itself may pass the largest double.
  function halfWidthOf(lo, hi) {
    return Math.abs(lo) < 1e300 && Math.abs(hi) < 1e300 ? (hi - lo) / 2 : hi / 2 - lo / 2;
  }

  // The turning points of a run: positions where a coordinate turns back
  // (the last of a stretch where it stands still, before it moves the other
  // way), and where the run stops or starts again being finite. As a
  // streaming pass: add(k, x, y, z, finite) in order, list the result;
  // more than max of them: over, and the list stops growing.
  function Turns(max) {
    this.max = max; this.list = []; this.over = false;
    this.prev = [0, 0, 0]; this.sign = [0, 0, 0]; this.fin = 1; this.k = -1;
  }
  Turns.prototype.keep = function (k) {
    if (this.over) return;
    if (this.list.length && this.list[this.list.length - 1] === k) return;
    if (this.list.length >= this.max) { this.over = true; return; }
    this.list.push(k);
  };
  Turns.prototype.add = function (k, x, y, z, fin) {
    if (k > 0 && fin !== this.fin) { this.keep(k - 1); this.keep(k); this.sign[0] = this.sign[1] = this.sign[2] = 0; }
    else if (k > 0 && fin) {
      const p = this.prev, s = this.sign, c = [x, y, z];
      for (let a = 0; a < 3; a++) {
        const d = c[a] - p[a];
        if (d === 0) continue;
        const g = d > 0 ? 1 : -1;
        if (s[a] && g !== s[a]) this.keep(k - 1);
        s[a] = g;
      }
    }
    this.prev[0] = x; this.prev[1] = y; this.prev[2] = z; this.fin = fin; this.k = k;
  };

  // The rows a run gets: all of it, or where it is longer than a sheet
  // holds, every k-th position (the least k that fits) with the start, the
  // end and the turning points (turning: a sorted list of them, from
  // Turns; null when there were too many). rowsMax for the tests.
  //   { thinned: false, rows: n } or { thinned: true, every, rows, turns, keep(k) }
  function selection(n, turning, rowsMax, atLeast) {
    const room = (rowsMax || SHEET_ROWS) - 1;        // the header takes a row
    if (n <= room && !(atLeast > 1)) return { thinned: false, every: 1, rows: n, turns: 0, keep: null };
    const list = turning || [];
    const count = (k) => {
      let c = Math.ceil(n / k);                       // 0, k, 2k, ...
      if ((n - 1) % k) c++;                           // the end
      for (const i of list) if (i % k && i !== n - 1) c++;
      return c;
    };
    let every = Math.max(Math.ceil(n / room), Math.floor(atLeast) || 1);
    if (turning && list.length >= room - 2) return selection(n, null, rowsMax, atLeast);
    while (count(every) > room) every++;
    const extra = new Set(list);
    return {
      thinned: true, every, rows: count(every), turns: list.length, turnsKept: turning !== null,
      keep: (k) => k % every === 0 || k === n - 1 || extra.has(k)
    };
  }

  // The time of line k, k·Δt: exact where Δt is a decimal of up to 15
  // digits (then k·m is an exact integer and one division by a power of
  // ten, both exact doubles, is correctly rounded: the double nearest the
  // decimal k·Δt), else the product of the doubles.
  //   timeOf(steps("0.05"))(3) = 0.15, not 0.15000000000000002
  function stepTime(dtText, dt) {
    const m = /^\+?(\d*)\.?(\d*)$/.exec(String(dtText || "").trim());
    if (m && m[1].length + m[2].length > 0) {
      const digits = (m[1] + m[2]).replace(/^0+(?=\d)/, ""), scale = m[2].length;
      const mant = Number(digits);
      if (digits.length <= 15 && scale <= 22) {
        const p = Math.pow(10, scale);
        return (k) => { const km = k * mant; return km <= 9007199254740992 ? km / p : k * dt; };
      }
    }
    return (k) => k * dt;
  }

  // The sheet's name: the file's name without its extension, without the
  // characters a sheet name cannot hold ([]:*?/\), at most 31 characters,
  // never the answers' sheet.
  function sheetName(file) {
    let s = String(file || "").replace(/\.[^.]*$/, "").replace(/[\[\]:*?\/\\\u0000-\u001f]/g, "_").replace(/^'+|'+$/g, "").trim();
    s = Array.from(s).slice(0, 31).join("");
    if (!s || s.toLowerCase() === "ответы") s = "Zapis";
    return s;
  }

  // The plan of a workbook for the reader's result t ({ n, repeat, ext,
  // kept }, with turning from Turns where n is beyond a sheet):
  //   options: name (the file's), dt and dtText (the time step, when
  //   known), lang ("en", "ru"), summary (the run's line, texts.js's),
  //   answers ([{ label, values: [numbers], text }]), theory (rows
  //   { name, theory, measured, diff, note }), rowsMax (tests only)
  function plan(t, options) {
    const o = options || {};
    const L = TEXTS[o.lang === "ru" ? "ru" : "en"];
    const n = t.n;
    // The turning points are needed only where the run is longer than a
    // sheet: from the caller's pass (t.turning), or here from the positions.
    let turning = t.turning;
    if (turning === undefined) turning = n >= (o.rowsMax || SHEET_ROWS) && t.xyz ? turningOf(t) : [];
    const sel = selection(n, turning, o.rowsMax, o.every);
    const hasTime = o.dt > 0 && o.dt < Infinity;
    const cols = ["step"].concat(hasTime ? ["time"] : [], AXES, ["dr"]);
    return {
      L, lang: o.lang === "ru" ? "ru" : "en", room: (o.rowsMax || SHEET_ROWS) - 1, name: String(o.name || "Zapis.txt"), sheet: sheetName(o.name),
      n, repeat: t.repeat ? 1 : 0, ext: t.ext, kept: t.kept, summary: o.summary || "",
      dt: hasTime ? o.dt : 0, dtText: hasTime ? String(o.dtText || o.dt) : "", time: hasTime ? stepTime(o.dtText, o.dt) : null,
      cols, sel, rows: sel.rows, answers: o.answers || null, theory: o.theory || null, sentences: o.sentences || null
    };
  }

  // ---- The answers of a run, read as the program reads them (theory.js:
  // piped, or typed a line an answer with refused lines asked again), as
  // rows in the order of the program's prompts: [{ label, values, text }],
  // with the inputs and the time step; null when the text is not the
  // answers of a run.
  //   answersOf("1\n1 0 0.05\n0 0 1\n0 0 0\n0 0 0\n107\n0.05\n")
  //     -> { rows: [{ label: "menu", values: [1] }, { label: "V", values: [1, 0, 0.05] }, ...], dt: 0.05, dtText: "0.05", inputs }
  const ASKED = {
    1: ["V", "B", "E", "X", "T", "dt"],
    2: ["X", "S", "V", "B", "T", "dt"],
    3: ["X", "S", "M", "V", "abc", "def", "T", "dt"]
  };
  function theoryModule() {
    return typeof PoleTheory !== "undefined" ? PoleTheory : typeof require === "function" ? require("./theory.js") : null;
  }
  function answersOf(text, typed) {
    const P = theoryModule();
    const r = P.parseAnswers(String(text || ""), { typed: !!typed });
    if (!r.ok) return null;
    const inp = r.inputs;
    const value = (label) => label === "abc" ? inp.exps.slice(0, 3) : label === "def" ? inp.exps.slice(3) : [].concat(inp[label]);
    const rows = [{ label: "menu", values: [inp.model], text: String(inp.model) }].concat(ASKED[inp.model].map((label) => {
      const values = value(label);
      return { label, values, text: values.map(num).join(" ") };
    }));
    return { model: inp.model, rows, dt: inp.dt, dtText: num(inp.dt), inputs: inp };
  }
  // The theory's rows for the answers' sheet (theory.js's compare), in
  // the workbook's language: { rows: [{ name, theory, measured, diff,
  // note }], sentences: [text] }.
  function theoryOf(inputs, t, lang) {
    const c = theoryModule().compare(inputs, t);
    const l = lang === "ru" ? "ru" : "en";
    return {
      rows: c.rows.map((r) => ({ name: r.label[l] + (r.unit ? ", " + r.unit[l] : ""), theory: r.theory === null ? "" : r.theory,
        measured: r.measured === null ? "" : r.measured, diff: r.relDiff === null ? "" : r.relDiff, note: r.note ? r.note[l] : "" })),
      sentences: c.sentences.map((x) => x[l])
    };
  }

  // ---- The run's sheet.
  // The notes beside the table, in the column after a gap.
  function notes(p) {
    const L = p.L, out = [];
    if (p.dt) out.push(L.dt(p.dtText)); else out.push(L.noDt);
    if (p.repeat) out.push(L.repeat(p.n + 1));
    out.push(L.dr);
    if (p.kept < p.n) out.push(L.notFinite);
    if (p.n > p.room) out.push(L.over(p.n));
    if (p.sel.thinned) out.push(p.sel.turnsKept ? L.thinned(p.sel.every, p.sel.rows, p.sel.turns) : L.thinnedNoTurns(p.sel.every, p.sel.rows));
    return out;
  }
  function noteColumn(p) { return p.cols.length + 1; }

  // The rows as bytes, a batch at a time: Sheet.add takes the positions in
  // order and keeps those of the plan, writing each row's XML straight
  // into a buffer (the sheet is most of a workbook: a million rows are
  // 200 MB of XML, written without a string a row); flush hands the bytes
  // so far to the zip.
  function Bytes(size) { this.b = new Uint8Array(size); this.n = 0; }
  Bytes.prototype.room = function (k) {
    if (this.n + k <= this.b.length) return;
    const b = new Uint8Array(Math.max(2 * this.b.length, this.n + k));
    b.set(this.b.subarray(0, this.n));
    this.b = b;
  };
  // ASCII text (the numbers' spellings, the markup), one byte a character.
  Bytes.prototype.ascii = function (s) {
    const b = this.b;
    let n = this.n;
    for (let i = 0; i < s.length; i++) b[n++] = s.charCodeAt(i);
    this.n = n;
  };
  Bytes.prototype.bytes = function (u) { this.room(u.length); this.b.set(u, this.n); this.n += u.length; };
  // A whole number from 0 up, in decimal.
  Bytes.prototype.int = function (v) {
    const b = this.b;
    let d = 1;
    while (d * 10 <= v) d *= 10;
    let n = this.n;
    for (; d >= 1; d /= 10) { const q = Math.floor(v / d); b[n++] = 48 + q; v -= q * d; }
    this.n = n;
  };
  Bytes.prototype.take = function () { const out = this.b.slice(0, this.n); this.n = 0; return out; };

  const ROW_ROOM = 1024;            // bytes a row of numbers takes at most (six cells of 25-digit numbers)
  function Sheet(p, emit) {
    this.p = p; this.emit = emit; this.out = new Bytes(1 << 20); this.row = 1;
    this.prev = [0, 0, 0]; this.prevFin = 0; this.noted = notes(p); this.noteAt = 0;
    this.letters = p.cols.map((c, i) => column(i));
    this.noteLetter = column(noteColumn(p));
  }
  // The notes go into the first rows, in the column after the table.
  Sheet.prototype.note = function (r) {
    if (this.noteAt >= this.noted.length || r - 1 !== this.noteAt) return;
    this.out.bytes(utf8(inlineString(this.noteLetter + r, this.noted[this.noteAt++])));
  };
  Sheet.prototype.header = function () {
    const L = this.p.L;
    const names = { step: L.step, time: L.time, x: "x", y: "y", z: "z", dr: "|Δr|" };
    this.out.bytes(utf8(`<row r="1">${this.p.cols.map((c, i) => inlineString(this.letters[i] + "1", names[c], 1)).join("")}`));
    this.note(1);
    this.out.bytes(utf8("</row>"));
    this.row = 2;
  };
  // One cell: <c r="COLROW"><v>NUMBER</v></c>, or the text of a value that
  // is not finite.
  Sheet.prototype.cell = function (col, r, v) {
    const o = this.out;
    if (v - v !== 0) { o.bytes(utf8(inlineString(col + r, v !== v ? "nan" : v > 0 ? "inf" : "-inf"))); return; }
    o.ascii('<c r="'); o.ascii(col); o.int(r); o.ascii('"><v>'); o.ascii(num(v)); o.ascii("</v></c>");
  };
  Sheet.prototype.add = function (k, x, y, z, fin) {
    const p = this.p;
    if (k >= p.n) return;                       // the repeat of the end
    let dr = NaN;
    if (k > 0 && fin && this.prevFin) {
      const dx = x - this.prev[0], dy = y - this.prev[1], dz = z - this.prev[2];
      const d2 = dx * dx + dy * dy + dz * dz;
      dr = d2 < 1e300 && d2 > 1e-300 ? Math.sqrt(d2) : Math.hypot(dx, dy, dz);
      if (dr === Infinity) dr = 2 * Math.hypot(x / 2 - this.prev[0] / 2, y / 2 - this.prev[1] / 2, z / 2 - this.prev[2] / 2);
    }
    this.prev[0] = x; this.prev[1] = y; this.prev[2] = z; this.prevFin = fin;
    if (p.sel.keep && !p.sel.keep(k)) return;
    const r = this.row++, s = k + 1, l = this.letters, o = this.out;
    o.room(ROW_ROOM);
    o.ascii('<row r="'); o.int(r); o.ascii('"><c r="A'); o.int(r); o.ascii('"><v>'); o.int(s); o.ascii("</v></c>");
    let i = 1;
    if (p.time) { this.cell(l[1], r, p.time(s)); i = 2; }
    this.cell(l[i], r, x); this.cell(l[i + 1], r, y); this.cell(l[i + 2], r, z);
    // The first row has no position before it: its |Δr| is left empty.
    if (k > 0) this.cell(l[i + 3], r, dr);
    if (r - 1 <= this.noted.length) this.note(r);
    o.ascii("</row>");
  };
  Sheet.prototype.flush = function () { return this.out.n ? this.emit(this.out.take()) : Promise.resolve(); };

  // ---- The chart: a scatter of the projection's two columns, with equal
  // scales (the plot area's size set by hand, the axes' ranges those of the
  // viewer's box), so that a circle is a circle.
  const EMU_CM = 360000;
  function chartPlan(p) {
    const L = p.L;
    if (!p.ext) return null;
    const T = typeof PoleTrajectory !== "undefined" ? PoleTrajectory : require("./trajectory.js");
    const ax = T.axes(p.ext), pr = projection(p.ext);
    const lo = (a) => T.tickValue(ax.tick, ax.box[a][0]), hi = (a) => T.tickValue(ax.tick, ax.box[a][1]);
    let ru = [lo(pr.u), hi(pr.u)], rv = [lo(pr.v), hi(pr.v)];
    // Not flatter than 1 : 4 (a straight run would be a line a hair
    // high): the narrower range is widened about its middle, in whole ticks.
    // Half widths: the whole may pass the largest double.
    const half = (r) => T.halfWidth(r[0], r[1]);
    const widen = (r, w) => {
      const need = Math.ceil((w / 4 - half(r)) / ax.tick);
      return need > 0 ? [r[0] - need * ax.tick, r[1] + need * ax.tick] : r;
    };
    const wu = half(ru), wv = half(rv);
    if (wv < wu / 4) rv = widen(rv, wu); else if (wu < wv / 4) ru = widen(ru, wv);
    // The plot area: the larger side 16 cm, the other in proportion.
    const du = half(ru), dv = half(rv);
    const PLOT = 16 * EMU_CM;
    const pw = du >= dv ? PLOT : PLOT * (du / dv), ph = du >= dv ? PLOT * (dv / du) : PLOT;
    // Room around it for the title (two lines), the numbers and the axes' names.
    const left = 2.2 * EMU_CM, right = 0.8 * EMU_CM, top = 2.4 * EMU_CM, bottom = 1.9 * EMU_CM;
    const W = Math.round(pw + left + right), H = Math.round(ph + top + bottom);
    const plane = AXES[pr.u].toUpperCase() + AXES[pr.v].toUpperCase();
    const flatLo = p.ext.lo[pr.flat], flatHi = p.ext.hi[pr.flat];
    const T2 = T.short;
    const where = flatLo === flatHi ? L.plane(plane, AXES[pr.flat], T2(flatLo)) : L.projection(plane);
    const run = [p.summary, p.dt ? L.steps(p.dtText) : ""].filter(Boolean).join(", ");
    return {
      // About eight numbers along each axis, at whole ticks.
      u: pr.u, v: pr.v, plane, ru, rv, W, H, major: [du, dv].map((d) => ax.tick * Math.max(1, Math.round(d / ax.tick / 4))),
      layout: { x: left / W, y: top / H, w: pw / W, h: ph / H },
      title: [`${p.name}${run ? ": " + run : ""}`, where]
    };
  }
  function richText(lines, size, bold) {
    const para = (s) => `<a:p><a:pPr><a:defRPr sz="${size}" b="${bold ? 1 : 0}"/></a:pPr><a:r><a:rPr lang="en-US" sz="${size}" b="${bold ? 1 : 0}"/><a:t>${xml(s)}</a:t></a:r></a:p>`;
    return `<c:tx><c:rich><a:bodyPr/><a:lstStyle/>${lines.map(para).join("")}</c:rich></c:tx>`;
  }
  function chartXml(p, c) {
    const ref = (a) => {
      const col = column(p.cols.indexOf(AXES[a]));
      return `'${p.sheet.replace(/'/g, "''")}'!$${col}$2:$${col}$${p.rows + 1}`;
    };
    const axis = (id, cross, pos, name, r, major) =>
      `<c:valAx><c:axId val="${id}"/><c:scaling><c:orientation val="minMax"/><c:max val="${num(r[1])}"/><c:min val="${num(r[0])}"/></c:scaling>` +
      `<c:delete val="0"/><c:axPos val="${pos}"/><c:majorGridlines><c:spPr><a:ln w="3175"><a:solidFill><a:srgbClr val="D9D9D9"/></a:solidFill></a:ln></c:spPr></c:majorGridlines>` +
      `<c:title>${richText([name], 1200, true)}<c:overlay val="0"/></c:title>` +
      `<c:numFmt formatCode="General" sourceLinked="0"/><c:majorTickMark val="out"/><c:minorTickMark val="none"/><c:tickLblPos val="low"/>` +
      `<c:crossAx val="${cross}"/><c:crosses val="min"/><c:crossBetween val="midCat"/><c:majorUnit val="${num(major)}"/></c:valAx>`;
    const lay = c.layout;
    return HEAD + `<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" ` +
      `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="${REL}">` +
      `<c:roundedCorners val="0"/><c:chart><c:title>${richText(c.title, 1300, true)}<c:overlay val="0"/></c:title>` +
      `<c:autoTitleDeleted val="0"/><c:plotArea><c:layout><c:manualLayout><c:layoutTarget val="inner"/><c:xMode val="edge"/><c:yMode val="edge"/>` +
      `<c:x val="${lay.x.toFixed(4)}"/><c:y val="${lay.y.toFixed(4)}"/><c:w val="${lay.w.toFixed(4)}"/><c:h val="${lay.h.toFixed(4)}"/></c:manualLayout></c:layout>` +
      `<c:scatterChart><c:scatterStyle val="lineMarker"/><c:varyColors val="0"/>` +
      `<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:v>${xml(c.plane)}</c:v></c:tx>` +
      `<c:spPr><a:ln w="19050" cap="rnd"><a:solidFill><a:srgbClr val="2E80FF"/></a:solidFill><a:round/></a:ln></c:spPr>` +
      `<c:marker><c:symbol val="none"/></c:marker>` +
      `<c:xVal><c:numRef><c:f>${ref(c.u)}</c:f></c:numRef></c:xVal><c:yVal><c:numRef><c:f>${ref(c.v)}</c:f></c:numRef></c:yVal>` +
      `<c:smooth val="0"/></c:ser><c:axId val="101"/><c:axId val="102"/></c:scatterChart>` +
      axis(101, 102, "b", AXES[c.u], c.ru, c.major[0]) + axis(102, 101, "l", AXES[c.v], c.rv, c.major[1]) +
      `</c:plotArea><c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/></c:chart>` +
      `<c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val="BFBFBF"/></a:solidFill></a:ln></c:spPr></c:chartSpace>`;
  }
  function drawingXml(p, c) {
    const col = noteColumn(p), row = notes(p).length + 1;
    return HEAD + `<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" ` +
      `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">` +
      `<xdr:oneCellAnchor><xdr:from><xdr:col>${col}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>${row}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>` +
      `<xdr:ext cx="${c.W}" cy="${c.H}"/><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="${xml(c.plane)}"/>` +
      `<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm>` +
      `<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">` +
      `<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="${REL}" r:id="rId1"/>` +
      `</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>`;
  }

  // ---- The answers' sheet: the answers, one a row (the prompt's label,
  // then the numbers), and the theory's rows under them.
  function answersXml(p) {
    const L = p.L, rows = [];
    let r = 0;
    const row = (cells) => { r++; rows.push(`<row r="${r}">${cells.map((c, i) => c === null || c === undefined || c === "" ? ""
      : typeof c === "number" ? numberCell(column(i) + r, c) : typeof c === "object" ? inlineString(column(i) + r, c.text, 1)
        : inlineString(column(i) + r, c)).join("")}</row>`); };
    row([{ text: `${L.answers}: ${p.name}` }]);
    if (p.answers && p.answers.length) {
      for (const a of p.answers) row([L.asked[a.label] || a.label].concat(a.values && a.values.length ? a.values : [a.text]));
    } else {
      row([L.noAnswers]);
    }
    if (p.theory && p.theory.length) {
      row([]);
      row(L.theoryHead.map((text) => ({ text })));
      for (const t of p.theory) row([t.name, t.theory, t.measured, t.diff, t.note]);
    }
    if (p.sentences && p.sentences.length) {
      row([]);
      for (const text of p.sentences) row([text]);
    }
    return HEAD + `<worksheet ${NS}><cols><col min="1" max="1" width="46" customWidth="1"/>` +
      `<col min="2" max="4" width="18" customWidth="1"/><col min="5" max="5" width="60" customWidth="1"/></cols>` +
      `<sheetData>${rows.join("")}</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>`;
  }

  // ---- The workbook's other parts.
  function contentTypes(chart) {
    const o = (part, type) => `<Override PartName="${part}" ContentType="application/vnd.openxmlformats-officedocument.${type}"/>`;
    return HEAD + `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
      `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
      `<Default Extension="xml" ContentType="application/xml"/>` +
      o("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") + o("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
      o("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") + o("/xl/styles.xml", "spreadsheetml.styles+xml") +
      (chart ? o("/xl/drawings/drawing1.xml", "drawing+xml") + o("/xl/charts/chart1.xml", "drawingml.chart+xml") : "") +
      `</Types>`;
  }
  function rels(list) {
    return HEAD + `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
      list.map((l, i) => `<Relationship Id="rId${i + 1}" Type="${REL}/${l[0]}" Target="${l[1]}"/>`).join("") + `</Relationships>`;
  }
  function workbookXml(p) {
    return HEAD + `<workbook ${NS}><bookViews><workbookView activeTab="0"/></bookViews><sheets>` +
      `<sheet name="${xml(p.sheet)}" sheetId="1" r:id="rId1"/><sheet name="${xml(p.L.answers)}" sheetId="2" r:id="rId2"/>` +
      `</sheets></workbook>`;
  }
  // Two cell styles: the default, and bold for the headers.
  const STYLES = HEAD + `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">` +
    `<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>` +
    `<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>` +
    `<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>` +
    `<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>` +
    `<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>` +
    `<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>` +
    `<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>` +
    `<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>`;

  function sheetHead(p, chart) {
    const w = p.cols.map((c, i) => `<col min="${i + 1}" max="${i + 1}" width="${c === "step" ? 10 : 22}" customWidth="1"/>`).join("");
    const last = column(p.cols.length - 1) + (p.rows + 1);
    return HEAD + `<worksheet ${NS}><dimension ref="A1:${last}"/>` +
      `<sheetViews><sheetView tabSelected="1" workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>` +
      `</sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/><cols>${w}</cols><sheetData>`;
  }
  function sheetTail(chart) {
    return `</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>` +
      (chart ? `<drawing r:id="rId1"/>` : "") + `</worksheet>`;
  }

  // The workbook of plan p into sink. feed(sheet) gives the positions (see
  // the top). Returns the workbook's size in bytes.
  async function write(p, feed, sink, deflate, when) {
    const zip = new Zip(sink, deflate, when);
    const c = chartPlan(p);
    await zip.entry("[Content_Types].xml", contentTypes(c));
    await zip.entry("_rels/.rels", rels([["officeDocument", "xl/workbook.xml"]]));
    await zip.entry("xl/workbook.xml", workbookXml(p));
    await zip.entry("xl/_rels/workbook.xml.rels", rels([["worksheet", "worksheets/sheet1.xml"], ["worksheet", "worksheets/sheet2.xml"],
      ["styles", "styles.xml"]]));
    await zip.entry("xl/styles.xml", STYLES);
    // The run's sheet, streamed: its text goes to the zip as feed gives
    // the positions, a batch at a time, through a queue of one.
    await zip.entry("xl/worksheets/sheet1.xml", sheetStream(p, feed, c));
    await zip.entry("xl/worksheets/sheet2.xml", answersXml(p));
    if (c) {
      await zip.entry("xl/worksheets/_rels/sheet1.xml.rels", rels([["drawing", "../drawings/drawing1.xml"]]));
      await zip.entry("xl/drawings/drawing1.xml", drawingXml(p, c));
      await zip.entry("xl/drawings/_rels/drawing1.xml.rels", rels([["chart", "../charts/chart1.xml"]]));
      await zip.entry("xl/charts/chart1.xml", chartXml(p, c));
    }
    return zip.finish();
  }

  // The sheet's text as an async iterator, while feed runs: each flush of
  // the sheet hands its text over and waits until the zip has taken it.
  function sheetStream(p, feed, c) {
    const waiting = [];       // { text, taken } handed over, not yet taken
    let wake = null, done = false, failed = null;
    const hand = (text) => new Promise((taken) => { waiting.push({ text, taken }); if (wake) { wake(); wake = null; } });
    const sheet = new Sheet(p, hand);
    const running = (async () => {
      try {
        await hand(sheetHead(p, c));
        sheet.header();
        await feed(sheet);
        // The notes of a run shorter than they are: rows of their own.
        while (sheet.noteAt < sheet.noted.length) {
          const r = sheet.noteAt + 1;
          if (r >= sheet.row) { sheet.out.bytes(utf8(`<row r="${r}">`)); sheet.note(r); sheet.out.bytes(utf8("</row>")); } else break;
        }
        await sheet.flush();
        await hand(sheetTail(c));
      } catch (e) { failed = e; }
      done = true;
      if (wake) { wake(); wake = null; }
    })();
    return {
      [Symbol.asyncIterator]() { return this; },
      next: async function () {
        for (;;) {
          if (waiting.length) { const w = waiting.shift(); w.taken(); return { value: w.text, done: false }; }
          if (failed) throw failed;
          if (done) { await running; return { value: undefined, done: true }; }
          await new Promise((r) => { wake = r; });
        }
      }
    };
  }

  // The positions of a reader's result held in memory (t.xyz, t.finite),
  // for feed: in batches, with a flush after each.
  function feedArrays(t, batch, progress) {
    return async function (sheet) {
      const xyz = t.xyz, fin = t.finite, n = t.n, B = batch || 4096;
      for (let k = 0; k < n; k += B) {
        const to = Math.min(n, k + B);
        for (let i = k; i < to; i++) sheet.add(i, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], fin[i]);
        await sheet.flush();
        if (progress) progress(to, n);
      }
    };
  }
  // The turning points of positions in memory (see Turns), or null when
  // there are more than a sheet's rows of them.
  function turningOf(t) {
    const tr = new Turns(SHEET_ROWS);
    for (let k = 0; k < t.n; k++) tr.add(k, t.xyz[3 * k], t.xyz[3 * k + 1], t.xyz[3 * k + 2], t.finite[k]);
    return tr.over ? null : tr.list;
  }

  return {
    crc32, Zip, MemorySink, browserDeflate, nodeDeflate, xml, num, column, projection, Turns, selection, stepTime,
    sheetName, answersOf, theoryOf, plan, write, nth, feedArrays, turningOf, SHEET_ROWS, TEXTS
  };
});
