/* Reading a trajectory file in the page: in a worker when the browser
 * gives one (a big file does not freeze the page), else here; by the one
 * reader (trajectory.js) either way, as a stream of pieces, so that no file
 * is ever one string or one buffer in memory beside its positions.
 *
 *   const job = PoleReading.read(file, { limit, onProgress }, done)
 *       file: a File or Blob; limit: positions at most (see Reader);
 *       onProgress(bytesRead, bytesInAll); done(result, where): result as
 *       PoleTrajectory.read gives it, or { ok: false, failed: reason } when
 *       the file cannot be read ({ ..., memory: true } when there is no
 *       room for its positions); where is "worker" or "page"
 *   job.cancel()                     no done() after this
 *
 * The worker is made from the text of the page's <script id="pole-trajectory">
 * (trajectory.js itself), so that the page still fetches nothing. */
const PoleReading = (function () {
  "use strict";
  // The file through a Reader: as the stream of the browser's chunks where
  // there is one (the fastest: the browser reads while the reader parses),
  // else in slices (slice(a, b, then) hands the bytes [a, b) to then()).
  // The same code runs in the worker and here, so it names nothing
  // outside itself. done(result) at the end, failed(error) for a file that
  // cannot be read (or no memory for its positions).
  function readFile(T, file, limit, slice, progress, done, failed) {
    const SLICE = 8 << 20;     // bytes between two reports of progress, or read at a time
    const POLE_LINE = 42;      // the shortest line pole writes: 1, 19 blanks, 1, 19 blanks, 1, LF
    let size = file.size, at = 0, told = 0;
    // Sized for pole's lines: a file of them needs no second allocation.
    const r = new T.Reader({ capacity: Math.ceil(size / POLE_LINE) + 16, limit: limit });
    const take = function (bytes) {
      at += bytes.length;
      if (!r.push(bytes)) return false;
      if (at - told >= SLICE) { told = at; progress(at, size); }
      return true;
    };
    if (file.stream) {
      const rd = file.stream().getReader();
      (function next() {
        rd.read().then(function (c) {
          try {
            if (c.done) { done(r.end()); return; }
            if (!take(c.value)) { rd.cancel(); done(r.end()); return; }
          } catch (e) { failed(e); return; }
          next();
        }, failed);
      })();
      return;
    }
    (function next() {
      if (at >= size) { done(r.end()); return; }
      slice(at, Math.min(size, at + SLICE), function (bytes) {
        if (!take(bytes)) { done(r.end()); return; }
        next();
      });
    })();
  }

  let workerUrl = null;
  function worker() {
    try {
      if (!workerUrl) {
        const src = document.getElementById("pole-trajectory").textContent + "\n" +
          "const readFile = " + String(readFile) + ";\n" +
          "self.onmessage = " + String(function (e) {
            const d = e.data, file = d.file, t0 = Date.now();
            // No room for the positions is said as such, not as a crash.
            const failed = function (err) {
              self.postMessage({ result: err instanceof RangeError ? { ok: false, memory: true, failed: String(err.message) }
                : { ok: false, failed: String(err && err.message || err) } });
            };
            try {
              readFile(self.PoleTrajectory, file, d.limit, function (a, b, then) {
                then(new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(a, b))));
              }, function (at, size) { self.postMessage({ progress: at, size: size }); }, function (r) {
                r.ms = Date.now() - t0;
                if (r.ok) self.postMessage({ result: r }, [r.xyz.buffer, r.finite.buffer]);
                else self.postMessage({ result: r });
              }, failed);
            } catch (err) {
              failed(err);
            }
          }) + ";\n";
        workerUrl = URL.createObjectURL(new Blob([src], { type: "text/javascript" }));
      }
      return new Worker(workerUrl);
    } catch (e) {
      return null;
    }
  }

  function readHere(file, options, done) {
    const failed = function (e) { done({ ok: false, memory: e instanceof RangeError, failed: String(e && e.message || e) }); };
    try {
      readFile(PoleTrajectory, file, options.limit, function (a, b, then) {
        file.slice(a, b).arrayBuffer().then(function (buf) {
          try { then(new Uint8Array(buf)); } catch (e) { failed(e); }
        }, failed);
      }, options.onProgress || function () {}, done, failed);
    } catch (e) {
      failed(e);
    }
  }

  function read(file, options, done) {
    options = options || {};
    let cancelled = false, w = worker();
    const finish = function (where) {
      return function (r) { if (!cancelled) done(r, where); };
    };
    if (!w) { readHere(file, options, finish("page")); return { cancel: function () { cancelled = true; } }; }
    w.onmessage = function (e) {
      if (e.data.progress !== undefined) { if (options.onProgress && !cancelled) options.onProgress(e.data.progress, e.data.size); return; }
      w.terminate();
      finish("worker")(e.data.result);
    };
    // A worker that cannot read (a browser without FileReaderSync in
    // workers, a file gone): the page reads it itself.
    w.onerror = function (e) { e.preventDefault(); w.terminate(); if (!cancelled) readHere(file, options, finish("page")); };
    w.postMessage({ file: file, limit: options.limit });
    return { cancel: function () { cancelled = true; w.terminate(); } };
  }

  return { read: read };
})();
