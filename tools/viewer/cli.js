/* The checks both command-line tools make before they draw: the
 * trajectory file (it exists, is a readable file, not empty, a trajectory
 * with a finite position) and the output (not a folder, writable, not the
 * input under another name). Each failure is one line on stderr, starting
 * with the tool's name, and an exit status: 1 for the files, 2 for the
 * arguments.
 *
 * plot-trajectory runs this file itself:
 *   node cli.js TOOL INPUT OUTPUT DATA
 * checks INPUT and OUTPUT, writes the finite positions to DATA for gnuplot
 * (a blank line where the run is not finite, so that the line breaks
 * there) and prints, on success, two lines
 *   n bad repeat sx sy sz ex ey ez x0 x1 y0 y1 z0 z1 firstbad
 *   SUMMARY
 * (positions, not finite among them, the repeat, start, end and ranges of
 * the finite positions, the first position that is not finite for good, or
 * -1; numbers in the shortest form that reads back as the same double;
 * then the run's summary, "2141 positions, one per step", texts.js's).
 */
"use strict";
const fs = require("fs");
const T = require("./trajectory.js");
const TEXTS = require("./texts.js");

class Failure extends Error {
  constructor(message, status) { super(message); this.status = status; }
}

// The reason of a failed system call, as strerror words it.
function reason(e) {
  const words = { ENOENT: "No such file or directory", EACCES: "Permission denied", EISDIR: "Is a directory",
    ENOTDIR: "Not a directory", EROFS: "Read-only file system", ENOSPC: "No space left on device",
    EPERM: "Operation not permitted", EPIPE: "Broken pipe", EBADF: "Bad file descriptor" };
  return words[e.code] || e.message;
}

// Reads and checks the trajectory file; returns the reader's result.
function readInput(input) {
  let st;
  try { st = fs.statSync(input); } catch (e) {
    if (e.code === "ENOENT" || e.code === "ENOTDIR") throw new Failure(`${input}: no such file`, 1);
    throw new Failure(`${input}: not a readable file`, 1);
  }
  if (!st.isFile()) throw new Failure(`${input}: not a readable file`, 1);
  let bytes;
  try { bytes = fs.readFileSync(input); } catch (e) { throw new Failure(`${input}: not a readable file`, 1); }
  if (bytes.length === 0) throw new Failure(`${input}: the file is empty (no step was written)`, 1);
  const t = T.read(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length));
  if (!t.ok) throw new Failure(`${input}: not a trajectory file (line ${t.line}: ${t.why})`, 1);
  t.bytes = bytes;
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

// Runs a tool's body; a Failure becomes its line and status. A new output
// is not left behind empty when nothing was written.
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
    const t = readInput(input);
    if (t.kept === 0) throw new Failure(`${input}: no point with three finite coordinates to draw`, 1);
    const ext = T.extents(t.xyz, t.finite, t.n);
    const out = [];
    let first = -1, last = -1, gap = false;
    for (let k = 0; k < t.n; k++) {
      if (!t.finite[k]) { gap = true; continue; }
      if (gap && first >= 0) out.push("");
      gap = false;
      if (first < 0) first = k;
      last = k;
      out.push(`${t.xyz[3 * k]} ${t.xyz[3 * k + 1]} ${t.xyz[3 * k + 2]}`);
    }
    out.push("");
    fs.writeFileSync(data, out.join("\n"));
    const p = (k) => [0, 1, 2].map((a) => String(t.xyz[3 * k + a]));
    const r = [0, 1, 2].flatMap((a) => [String(ext.lo[a]), String(ext.hi[a])]);
    try {
      fs.writeSync(1, [t.n, t.n - t.kept, t.repeat, ...p(first), ...p(last), ...r, T.blowUp(t)].join(" ") + "\n" +
        TEXTS.en.summary(t) + "\n");
    } catch (e) {
      throw new Failure(`write error: ${reason(e)}`, 1);
    }
  });
  if (process.exitCode && !existed) { try { fs.unlinkSync(output); } catch (e) { /* not there */ } }
}

module.exports = { Failure, readInput, checkOutput, sameFile, run, reason };

if (require.main === module) gnuplotMain(process.argv.slice(2));
