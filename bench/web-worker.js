// The page's worker (pole-worker.js) on one piped dialogue, in a node
// worker thread as tests/web_worker does it: prints the seconds from the
// start message to the exit, the trajectory lines, and the longest wait
// between two messages of the run (how long the page would see nothing).
//
//   node bench/web-worker.js build/web/pole-worker.js ANSWERS_FILE
"use strict";
const fs = require("fs");
const path = require("path");
const { startWorker } = require(path.join(__dirname, "..", "tests", "web_worker", "harness.js"));

const [script, answersFile] = process.argv.slice(2);
const answers = new Uint8Array(fs.readFileSync(answersFile));
let started = 0, last = 0, longest = 0, lines = 0;
startWorker(script, (m, w) => {
  const t = performance.now();
  if (m.type === "ready") {
    started = last = t;
    w.postMessage({ type: "start", typed: false, columns: 80, answers, zapis: null });
    return;
  }
  longest = Math.max(longest, t - last);
  last = t;
  if (m.type === "zapis") for (const b of m.bytes) lines += b === 10;
  if (m.type === "exit") {
    console.log(`${((t - started) / 1000).toFixed(3)} ${lines} ${longest.toFixed(0)}`);
    w.terminate();
  }
});
