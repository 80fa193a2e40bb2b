// Runs build-web/pole-worker.js as a page does, in a node worker thread
// that gives it what a browser's Web Worker has: self, postMessage and
// onmessage, importScripts (which makes emscripten take it for a worker)
// and a blob: location.  The messages between the page and the worker are
// the page's protocol, as they are.
"use strict";
const { Worker } = require("worker_threads");

const SHIM = `
const { parentPort, workerData } = require("worker_threads");
globalThis.self = globalThis;
self.location = { href: "blob:null/pole-worker" };
self.importScripts = () => {};
self.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
// An error the worker's code does not catch reaches the test as a message.
const report = (e) => parentPort.postMessage({ type: "harness-error", error: String((e && e.stack) || e) });
process.on("unhandledRejection", report);
process.on("uncaughtException", report);
parentPort.on("message", (data) => { if (typeof self.onmessage === "function") self.onmessage({ data }); });
const text = require("fs").readFileSync(workerData.script, "utf8");
require("vm").runInThisContext(text, { filename: workerData.script });
`;

// Starts the worker; onMessage(message, worker) sees every message it posts.
function startWorker(script, onMessage) {
  const worker = new Worker(SHIM, { eval: true, workerData: { script } });
  worker.on("message", (m) => onMessage(m, worker));
  return worker;
}

// One run: start is the start message; lines, when typed, the lines to send
// one at each "read" (a null: "eof"; a string of several lines: all of them
// at once, as a paste).  Resolves with every message, the
// console's bytes per descriptor and in order, the zapis bytes as the page
// would keep them from the "zapis" messages, and the exit message.
function runWorker(script, start, lines) {
  return new Promise((resolve, reject) => {
    const messages = [];
    const out = { 1: [], 2: [], both: [] };
    let zapis = null;
    const toSend = (lines || []).slice();
    const worker = startWorker(script, (m, w) => {
      messages.push(m);
      if (m.type === "ready") w.postMessage(start);
      else if (m.type === "out") {
        out[m.fd].push(Buffer.from(m.bytes));
        out.both.push(Buffer.from(m.bytes));
      } else if (m.type === "zapis") {
        const b = Buffer.from(m.bytes);
        zapis = m.reset || zapis === null ? b : Buffer.concat([zapis, b]);
      } else if (m.type === "read") {
        if (toSend.length === 0) w.postMessage({ type: "eof" });
        else {
          // Several lines in one string: a pasted block, sent at once.
          const line = toSend.shift();
          if (line === null) w.postMessage({ type: "eof" });
          else
            for (const one of line.split(/(?<=\n)/))
              w.postMessage({ type: "line", bytes: new Uint8Array(Buffer.from(one)) });
        }
      } else if (m.type === "exit") {
        w.terminate();
        resolve({
          messages,
          stdout: Buffer.concat(out[1]),
          stderr: Buffer.concat(out[2]),
          both: Buffer.concat(out.both),
          zapis,
          exit: m,
        });
      }
    });
    worker.on("error", reject);
  });
}

module.exports = { startWorker, runWorker };
