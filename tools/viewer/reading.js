/* Reading a trajectory file in the page: in a worker when the browser
 * gives one (a big file does not freeze the page), else here; by the one
 * reader (trajectory.js) either way, in slices, so that no file is ever one
 * string or one buffer in memory beside its positions.
 *
 *   var job = PoleReading.read(file, { limit, onProgress }, done)
 *       file: a File or Blob; limit: positions at most (see Reader);
 *       onProgress(bytesRead, bytesInAll); done(result, where): result as
 *       PoleTrajectory.read gives it, or { ok: false, failed: reason } when
 *       the file cannot be read ({ ..., memory: true } when there is no
 *       room for its positions); where is "worker" or "page"
 *   job.cancel()                     no done() after this
 *
 * The worker is made from the text of the page's <script id="pole-trajectory">
 * (trajectory.js itself), so that the page still fetches nothing. */
var PoleReading = (function () {
  "use strict";
  // The file in slices through a Reader; the same code runs in the worker
  // (with FileReaderSync) and here (with Blob.arrayBuffer), so it names
  // nothing outside itself. slice(a, b, then) hands the bytes [a, b) to
  // then().
  function readSlices(T, size, limit, slice, progress, done) {
    var SLICE = 8 << 20;     // bytes read at a time
    var POLE_LINE = 42;      // the shortest line pole writes: 1, 19 blanks, 1, 19 blanks, 1, LF
    // Sized for pole's lines: a file of them needs no second allocation.
    var r = new T.Reader({ capacity: Math.ceil(size / POLE_LINE) + 16, limit: limit });
    var at = 0;
    (function next() {
      if (at >= size) { done(r.end()); return; }
      var b = Math.min(size, at + SLICE);
      slice(at, b, function (bytes) {
        at = b;
        if (!r.push(bytes)) { done(r.end()); return; }
        progress(at, size);
        next();
      });
    })();
  }

  var workerUrl = null;
  function worker() {
    try {
      if (!workerUrl) {
        var src = document.getElementById("pole-trajectory").textContent + "\n" +
          "var readSlices = " + String(readSlices) + ";\n" +
          "self.onmessage = " + String(function (e) {
            var d = e.data, file = d.file, fr = new FileReaderSync(), t0 = Date.now();
            try {
              readSlices(self.PoleTrajectory, file.size, d.limit, function (a, b, then) {
                then(new Uint8Array(fr.readAsArrayBuffer(file.slice(a, b))));
              }, function (at, size) { self.postMessage({ progress: at, size: size }); }, function (r) {
                r.ms = Date.now() - t0;
                if (r.ok) self.postMessage({ result: r }, [r.xyz.buffer, r.finite.buffer]);
                else self.postMessage({ result: r });
              });
            } catch (err) {
              // No room for the positions: said as such, not as a crash.
              self.postMessage({ result: err instanceof RangeError ? { ok: false, memory: true, failed: String(err.message) }
                : { ok: false, failed: String(err && err.message || err) } });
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
    var failed = function (e) { done({ ok: false, memory: e instanceof RangeError, failed: String(e && e.message || e) }); };
    try {
      readSlices(PoleTrajectory, file.size, options.limit, function (a, b, then) {
        file.slice(a, b).arrayBuffer().then(function (buf) {
          try { then(new Uint8Array(buf)); } catch (e) { failed(e); }
        }, failed);
      }, options.onProgress || function () {}, done);
    } catch (e) {
      failed(e);
    }
  }

  function read(file, options, done) {
    options = options || {};
    var cancelled = false, w = worker();
    var finish = function (where) {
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
