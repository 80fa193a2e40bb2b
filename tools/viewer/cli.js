/* The checks both command-line tools make before they draw: the
 * trajectory file (it exists, is a readable file, not empty, a trajectory
 * with a finite position, not longer than the tool takes) and the output
 * (not a folder, writable, not the input under another name). Each failure
 * is one line on stderr, starting with the tool's name, and an exit
 * status: 1 for the files, 2 for the arguments.
 *
 * Files are read as a stream, in slices, by the one reader: no file is
 * ever one string or one buffer in memory, so a run of any length pole can
 * write (10^7 positions and more) is read in the memory of a few slices
 * (with store: false) or of its positions.
 *
 * plot-trajectory runs this file itself:
 *   node cli.js TOOL INPUT OUTPUT DATA
 * checks INPUT and OUTPUT, writes the finite positions to DATA for gnuplot
 * (a blank line where the run is not finite, so that the line breaks
 * there; thinned to what a picture of 8000 pixels shows, see detail.js)
 * and prints, on success, two lines
 *   n bad repeat sx sy sz ex ey ez x0 x1 y0 y1 z0 z1 firstbad
 *   SUMMARY
 * (positions, not finite among them, the repeat, start, end and ranges of
 * the finite positions, the first position that is not finite for good, or
 * -1; numbers in the shortest form that reads back as the same double;
 * then the run's summary, "2141 positions, one per step", texts.js's).
 */
"use strict";
const fs = require("fs");
const path = require("path");
const T = require("./trajectory.js");
const D = require("./detail.js");
const TEXTS = require("./texts.js");

const SLICE = 8 << 20;        // bytes read at a time
// The picture's largest side (plot-trajectory's -s) and how far, at most,
// a left-out position may lie from the line drawn: a quarter of its pixel.
const PICTURE_MAX = 8000;

class Failure extends Error {
  constructor(message, status) { super(message); this.status = status; }
}

// The reason of a failed system call, as strerror words it.
function reason(e) {
  const words = { ENOENT: "No such file or directory", EACCES: "Permission denied", EISDIR: "Is a directory",
    ENOTDIR: "Not a directory", EROFS: "Read-only file system", ENOSPC: "No space left on device",
    EPERM: "Operation not permitted", EPIPE: "Broken pipe", EBADF: "Bad file descriptor", EFBIG: "File too large",
    EDQUOT: "Disk quota exceeded", EIO: "Input/output error" };
  return words[e.code] || e.message;
}

// The file's bytes, slice by slice, to each(bytes, at) (the buffer is
// filled again for the next slice; each returns false to stop); the bytes
// read.
function eachSlice(input, each) {
  let fd;
  try { fd = fs.openSync(input, "r"); } catch (e) { throw new Failure(`${input}: not a readable file`, 1); }
  const buf = Buffer.alloc(SLICE);
  let at = 0;
  try {
    for (;;) {
      let got;
      try { got = fs.readSync(fd, buf, 0, SLICE, null); } catch (e) { throw new Failure(`${input}: not a readable file (${reason(e)})`, 1); }
      if (got <= 0) break;
      at += got;
      if (each(new Uint8Array(buf.buffer, buf.byteOffset, got), at - got) === false) break;
    }
  } finally {
    fs.closeSync(fd);
  }
  return at;
}

// Reads and checks the trajectory file; returns the reader's result with
// bytes, the file's size. options as the Reader's (limit, store, sink).
// Beyond the limit: "holds more than LIMIT positions; too: TOO" (too says
// what to do instead).
function readInput(input, options, too) {
  let st;
  try { st = fs.statSync(input); } catch (e) {
    if (e.code === "ENOENT" || e.code === "ENOTDIR") throw new Failure(`${input}: no such file`, 1);
    throw new Failure(`${input}: not a readable file`, 1);
  }
  if (!st.isFile()) throw new Failure(`${input}: not a readable file`, 1);
  if (st.size === 0) throw new Failure(`${input}: the file is empty (no step was written)`, 1);
  const opts = Object.assign({ capacity: Math.ceil(st.size / 42) + 16 }, options);
  let r;
  try {
    r = new T.Reader(opts);
  } catch (e) {
    if (e instanceof RangeError) throw new Failure(`${input}: not enough memory for its positions`, 1);
    throw e;
  }
  let bytes;
  try {
    bytes = eachSlice(input, (b) => r.push(b));
  } catch (e) {
    if (e instanceof RangeError) throw new Failure(`${input}: not enough memory for its positions`, 1);
    throw e;
  }
  if (bytes === 0) throw new Failure(`${input}: the file is empty (no step was written)`, 1);
  const t = r.end();
  if (!t.ok && t.why === "too many positions")
    throw new Failure(`${input}: holds more than ${t.limit} positions; ${too}`, 1);
  if (!t.ok) throw new Failure(`${input}: not a trajectory file (line ${t.line}: ${t.why})`, 1);
  t.bytes = bytes;
  t.size = st.size;
  return t;
}

// Is the output the input itself, under this name or another (a link, a
// path through other folders)?
function sameFile(input, output) {
  let a, b;
  try { a = fs.statSync(input); b = fs.statSync(output); } catch (e) { return false; }
  if (a.dev === b.dev && a.ino === b.ino && a.ino !== 0) return true;
  try { return fs.realpathSync(input) === fs.realpathSync(output); } catch (e) { return false; }
}

// Checks that the output can be written, before anything is read, so that
// a folder that does not exist or a file that cannot be written gets one
// clear line. Returns whether the output existed.
function checkOutput(input, output) {
  if (sameFile(input, output))
    throw new Failure(`-o ${output} is the trajectory file ${input} itself; choose another output`, 2);
  let st = null;
  try { st = fs.statSync(output); } catch (e) { /* a new file */ }
  if (st && st.isDirectory()) throw new Failure(`cannot write ${output}: it is a folder`, 1);
  try { fs.closeSync(fs.openSync(output, "a")); } catch (e) {
    throw new Failure(`cannot write ${output}: ${reason(e)}`, 1);
  }
  return st !== null;
}

// A file written whole or not at all: the text goes to a new file beside
// the output (where a link points, the link's target), which then takes
// the output's name; on any failure it is removed, and an output that was
// there is as it was.
// An output that is no file of its own (/dev/stdout, a pipe) is written
// straight.
class Whole {
  constructor(output) {
    let target = output, st = null;
    try { st = fs.statSync(output); } catch (e) { /* a new file */ }
    if (st && st.isFile()) target = fs.realpathSync(output);
    this.output = output;
    this.target = target;
    this.temp = st && !st.isFile() ? null : path.join(path.dirname(target), `.${path.basename(target)}.${process.pid}.part`);
    try { this.fd = fs.openSync(this.temp || output, "w"); } catch (e) { throw new Failure(`cannot write ${output}: ${reason(e)}`, 1); }
  }
  write(text) {
    try { fs.writeSync(this.fd, text); } catch (e) { this.abandon(); throw new Failure(`cannot write ${this.output}: ${reason(e)}`, 1); }
  }
  done() {
    try {
      fs.closeSync(this.fd);
      this.fd = null;
      if (this.temp) fs.renameSync(this.temp, this.target);
    } catch (e) {
      this.abandon();
      throw new Failure(`cannot write ${this.output}: ${reason(e)}`, 1);
    }
  }
  abandon() {
    if (this.fd !== null) { try { fs.closeSync(this.fd); } catch (e) { /* gone */ } this.fd = null; }
    if (this.temp) { try { fs.unlinkSync(this.temp); } catch (e) { /* not there */ } }
  }
}

// Runs a tool's body; a Failure becomes its line and status.
function run(tool, body) {
  try {
    body();
  } catch (e) {
    if (!(e instanceof Failure)) throw e;
    process.stderr.write(`${tool}: ${e.message}\n`);
    process.exitCode = e.status;
  }
}

function gnuplotMain(argv) {
  const [tool, input, output, data] = argv;
  let existed = true;
  run(tool, () => {
    existed = checkOutput(input, output);
    // First the counts and the extents, in constant memory; then the
    // positions again, thinned as they come, into the data.
    const t = readInput(input, { store: false }, "the picture takes any number");
    if (t.kept === 0) throw new Failure(`${input}: no point with three finite coordinates to draw`, 1);
    const ax = T.axes(t.ext);
    const src = { map: (a, v) => T.normalise(ax, a, v), affine: T.affine(ax) };
    // The box's frame is 2 units across its largest axis.
    const th = new D.Thinner(src, { tol: 2 / (4 * PICTURE_MAX), values: true });
    const lines = [], out = fs.openSync(data, "w");
    let written = 0;
    const flush = () => { fs.writeSync(out, lines.join("")); lines.length = 0; };
    const take = () => {
      const v = th.values;
      for (; written < v.length; written += 3) {
        lines.push(v[written] !== v[written] ? "\n" : `${v[written]} ${v[written + 1]} ${v[written + 2]}\n`);
        if (lines.length >= 65536) flush();
      }
      // What is written is not needed again.
      if (written > 3 * 65536) { th.values = v.slice(written); written = 0; }
    };
    const n = t.n;
    const r = new T.Reader({ store: false, sink: (k, x, y, z, fin) => { if (k < n) th.add(k, x, y, z, fin); } });
    eachSlice(input, (b) => { r.push(b); take(); });
    r.end();
    th.result();
    take();
    flush();
    fs.closeSync(out);
    const p = (v) => v.map(String);
    const range = [0, 1, 2].flatMap((a) => [String(t.ext.lo[a]), String(t.ext.hi[a])]);
    const stop = t.lastFinite < t.n - 1 ? t.lastFinite + 1 : -1;
    try {
      fs.writeSync(1, [t.n, t.n - t.kept, t.repeat, ...p(t.start), ...p(t.end), ...range, stop].join(" ") + "\n" +
        TEXTS.en.summary(t) + "\n");
    } catch (e) {
      throw new Failure(`write error: ${reason(e)}`, 1);
    }
  });
  if (process.exitCode && !existed) { try { fs.unlinkSync(output); } catch (e) { /* not there */ } }
}

module.exports = { Failure, readInput, eachSlice, checkOutput, sameFile, run, reason, Whole };

if (require.main === module) gnuplotMain(process.argv.slice(2));
