// The worker's side of the page's run: the program (emscripten's
// createPole(), the code above this in pole-worker.js) started once by the
// page's "start" message, its console and its Zapis.txt sent to the page as
// messages, its typed answers taken from the page's "line" and "eof".
//
//   page -> worker  {type:"start", typed, columns, answers, zapis, memory}
//                   {type:"line", bytes}   {type:"eof"}
//   worker -> page  {type:"ready"}  {type:"out", fd, bytes}  {type:"read"}
//                   {type:"zapis", reset, bytes}  {type:"progress", done, total}
//                   {type:"answers", lines, voided}  {type:"stop-note", note, limit}
//                   {type:"exit", status, zapis}
//
// The run is one call into the WebAssembly: while it runs the worker takes
// no message and no timer fires, so the batches are sent from within the
// program's own writes, once FLUSH_MS have passed since the last, and
// always before the program waits for a line and before the exit.  Console
// bytes are kept in order across the two streams; the Zapis.txt bytes go
// as they were appended, with reset when the file is created or emptied.
// A typed run's "answers" are the lines the program took, one answer
// after another, without those of an answer it asked again (konsol.h:
// a question asked again voids what was taken since it was first asked);
// voided says that the last change took some back.  "stop-note" is what
// the program would write if stopped now (its {done} the whole lines),
// sent as soon as it changes: the page's Stop ends the worker at once.
(function () {
  "use strict";
  if (typeof self === "undefined" || typeof createPole !== "function") return;

  const FLUSH_MS = 50;
  const PROGRESS_MS = 250;
  const HOME = "/home/web_user";
  const ZAPIS = HOME + "/Zapis.txt";
  const O_TRUNC = 512;  // emscripten's fcntl.h
  const now = () => (typeof performance !== "undefined" ? performance.now() : Date.now());

  let Module = null;
  let started = null;         // the start message
  const early = [];           // messages that came before the module was ready
  let exited = false;

  // Standard input when piped: the answers' bytes, then the end.
  let answers = null;
  let answersAt = 0;

  // Typed lines not read yet (a null: the end of input), the rest of a line
  // longer than a read, and the program's wait for the next one.
  const lines = [];
  let rest = null;
  let ended = false;
  let waiting = null;

  // The lines the program took (their text, no line end), and the
  // questions asked, each with the number of lines taken before it was
  // first asked.
  const took = [];
  const asked = [];
  let tookChanged = false;
  let voided = false;

  // Console bytes in order: runs of one descriptor.
  const outRuns = [];
  let outFd = 0;
  let outBytes = [];

  // Zapis.txt bytes appended since the last message.
  let zapisChunks = [];
  let zapisReset = false;
  let linesDone = 0;
  let linesDue = 0;
  let lastFlush = 0;
  let lastProgress = -Infinity;
  let progressSent = -1;

  function post(message, transfer) {
    self.postMessage(message, transfer || []);
  }

  function endOutRun() {
    if (outBytes.length === 0) return;
    outRuns.push({ fd: outFd, bytes: Uint8Array.from(outBytes) });
    outBytes = [];
  }

  function noteOut(fd, byte) {
    if (fd !== outFd) {
      endOutRun();
      outFd = fd;
    }
    outBytes.push(byte & 255);
    if (byte === 10) maybeFlush();
  }

  function joined(chunks) {
    let n = 0;
    for (const c of chunks) n += c.length;
    const all = new Uint8Array(n);
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return all;
  }

  function flush() {
    lastFlush = now();
    endOutRun();
    for (const run of outRuns) post({ type: "out", fd: run.fd, bytes: run.bytes }, [run.bytes.buffer]);
    outRuns.length = 0;
    if (tookChanged && started && started.typed) {
      post({ type: "answers", lines: took.slice(), voided: voided });
      tookChanged = false;
      voided = false;
    }
    if (zapisChunks.length > 0 || zapisReset) {
      const bytes = joined(zapisChunks);
      post({ type: "zapis", reset: zapisReset, bytes: bytes }, [bytes.buffer]);
      zapisChunks = [];
      zapisReset = false;
    }
    progress(false);
  }

  function progress(last) {
    if (linesDue <= 0 || linesDone === progressSent) return;
    const t = now();
    if (!last && t - lastProgress < PROGRESS_MS && linesDone < linesDue) return;
    lastProgress = t;
    progressSent = linesDone;
    post({ type: "progress", done: Math.min(linesDone, linesDue), total: linesDue });
  }

  function maybeFlush() {
    if (now() - lastFlush >= FLUSH_MS) flush();
  }

  function isZapis(path) {
    return path === ZAPIS;
  }

  function zapisEmptied() {
    zapisChunks = [];
    zapisReset = true;
    linesDone = 0;
  }

  // The file calls of the program that change Zapis.txt, seen at the file
  // system: an open that creates or truncates it, a truncation, a write.
  // A file is created when an open finds a node of that name other than
  // the last one, and empty: the name is looked up by the file system's
  // own open only, since the program opens the file for every line.
  let watching = false;
  let zapisNode = null;
  function watchFiles(FS) {
    const open = FS.open, write = FS.write, truncate = FS.truncate;
    FS.open = function (path, flags) {
      const stream = open.apply(this, arguments);
      if (watching && isZapis(stream.path)) {
        const created = stream.node !== zapisNode && (stream.node.usedBytes | 0) === 0;
        zapisNode = stream.node;
        if (created || (typeof flags === "number" && (flags & O_TRUNC) !== 0)) zapisEmptied();
      }
      return stream;
    };
    FS.truncate = function (path, length) {
      const r = truncate.apply(this, arguments);
      if (watching && length === 0) {
        const node = typeof path === "string" ? FS.lookupPath(path, { follow: true }).node : path;
        if (isZapis(FS.getPath(node))) zapisEmptied();
      }
      return r;
    };
    FS.write = function (stream, buffer, offset, length) {
      const n = write.apply(this, arguments);
      if (watching && n > 0 && isZapis(stream.path)) {
        const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, n).slice();
        zapisChunks.push(bytes);
        for (let i = 0; i < n; ++i) if (bytes[i] === 10) ++linesDone;
        maybeFlush();
      }
      return n;
    };
  }

  // The file system's path arithmetic, which it does in JavaScript on
  // every open (the program opens Zapis.txt for each line), remembered:
  // PATH.normalize depends on its text only, PATH_FS.resolve on its texts
  // and the working folder.
  function rememberPaths(mod) {
    const remembered = (f, key) => {
      const seen = new Map();
      return function () {
        const k = key(arguments);
        let v = seen.get(k);
        if (v === undefined) {
          v = f.apply(this, arguments);
          if (seen.size > 256) seen.clear();
          seen.set(k, v);
        }
        return v;
      };
    };
    if (mod.PATH && typeof mod.PATH.normalize === "function")
      mod.PATH.normalize = remembered(mod.PATH.normalize, (a) => String(a[0]));
    if (mod.PATH_FS && typeof mod.PATH_FS.resolve === "function")
      mod.PATH_FS.resolve = remembered(mod.PATH_FS.resolve,
                                       (a) => mod.FS.cwd() + "\0" + Array.prototype.join.call(a, "\0"));
  }

  // Zapis.txt's final bytes, in a buffer of their own size: the file
  // system's own storage once the program has ended when it is exactly
  // that size, otherwise a copy, the storage let go at once.
  function finalZapis() {
    let node;
    try {
      node = Module.FS.lookupPath(ZAPIS, { follow: true }).node;
    } catch (e) {
      return null;
    }
    if (node.contents instanceof Uint8Array && node.usedBytes <= node.contents.length) {
      const c = node.contents;
      const bytes = c.length === node.usedBytes && c.byteOffset === 0 && c.buffer.byteLength === c.length
        ? c : c.slice(0, node.usedBytes);
      node.contents = null;
      node.usedBytes = 0;
      return bytes;
    }
    return Module.FS.readFile(ZAPIS);
  }

  function finish(status) {
    if (exited) return;
    exited = true;
    flush();
    progress(true);
    const zapis = finalZapis();
    post({ type: "exit", status: status, zapis: zapis }, zapis ? [zapis.buffer] : []);
  }

  const text = (at, n) => new TextDecoder().decode(Module.HEAPU8.subarray(at, at + n));

  // The program's hooks (konsol.cpp, the page's console).
  const hooks = {
    question: (at, n) => {
      const prompt = text(at, n);
      const i = asked.findIndex((q) => q.prompt === prompt);
      if (i < 0) {
        asked.push({ prompt: prompt, at: took.length });
        return;
      }
      if (took.length > asked[i].at) {
        took.length = asked[i].at;
        tookChanged = true;
        voided = true;
      }
      asked.length = i + 1;
    },
    stopNote: (at, n, limit) => {
      post({ type: "stop-note", note: n < 0 ? null : text(at, n), limit: limit });
    },
    typed: () => !!(started && started.typed),
    columns: () => (started && started.columns > 0 ? started.columns | 0 : 80),
    // The browser's memory a run's file of that many bytes takes in the
    // page, and what the page can hold (the start message's memory:
    // { perByte, fixed, room }); -1 when the page did not say.
    memory: (bytes) => {
      const m = started && started.memory;
      return m ? Math.ceil(m.perByte * bytes + m.fixed) : -1;
    },
    room: () => {
      const m = started && started.memory;
      return m && m.room > 0 ? m.room : -1;
    },
    runStarts: (due) => {
      linesDue = due;
      linesDone = 0;
      progressSent = -1;
      lastProgress = -Infinity;
    },
    // The lines sent and not read yet dropped (the end of input among
    // them, as a terminal's flush drops a Ctrl-D); whether there were any.
    dropTypedAhead: () => {
      const had = lines.length > 0 || rest !== null;
      lines.length = 0;
      rest = null;
      return had;
    },
    // Up to cap bytes of typed lines into the program's memory at buf; 0
    // at the end of input.
    read: async (buf, cap) => {
      flush();
      while (rest === null) {
        if (ended) return 0;
        if (lines.length === 0) {
          post({ type: "read" });
          await new Promise((resolve) => {
            waiting = resolve;
          });
          continue;
        }
        const line = lines.shift();
        if (line === null) {
          ended = true;
          return 0;
        }
        if (line.length > 0) rest = line;
        // A blank line answers nothing (the prompt's rest is asked for).
        const taken = new TextDecoder().decode(line).replace(/\r?\n$/, "");
        if (!/^[ \t\r]*$/.test(taken)) {
          took.push(taken);
          tookChanged = true;
        }
      }
      const n = Math.min(cap, rest.length);
      Module.HEAPU8.set(rest.subarray(0, n), buf);
      rest = n < rest.length ? rest.subarray(n) : null;
      lastFlush = now();
      return n;
    },
  };

  // The program goes on after the messages already on their way (the
  // other lines of a pasted block, sent together) have come, so that it
  // finds them as a terminal's reader finds a paste's lines all there.
  function wake() {
    if (waiting === null) return;
    const w = waiting;
    waiting = null;
    setTimeout(w, 0);
  }

  function run(message) {
    started = message;
    answers = message.answers ? new Uint8Array(message.answers) : null;
    const FS = Module.FS;
    // The page's earlier file, as it was: not sent back.
    if (message.zapis) {
      FS.writeFile(ZAPIS, new Uint8Array(message.zapis));
      zapisNode = FS.lookupPath(ZAPIS).node;
    }
    watching = true;
    lastFlush = now();
    const failed = (e) => {
      if (exited) return;
      // Anything but the program's own end: what the program wrote, and
      // the error as the last text on standard error.
      const text = new TextEncoder().encode("\n" + String(e && e.message ? e.message : e) + "\n");
      for (const b of text) noteOut(2, b);
      finish(134);
    };
    try {
      Module.ccall("pole_page_main", "number", [], [], { async: true }).then(finish, failed);
    } catch (e) {
      failed(e);
    }
  }

  function receive(message) {
    if (!message || typeof message.type !== "string") return;
    if (message.type === "start") {
      if (started === null) run(message);
    } else if (message.type === "line") {
      lines.push(new Uint8Array(message.bytes));
      wake();
    } else if (message.type === "eof") {
      lines.push(null);
      wake();
    }
  }

  self.onmessage = (event) => {
    if (Module === null) early.push(event.data);
    else receive(event.data);
  };

  createPole({
    poleHooks: hooks,
    stdin: () => (answers !== null && answersAt < answers.length ? answers[answersAt++] : null),
    stdout: (byte) => noteOut(1, byte),
    stderr: (byte) => noteOut(2, byte),
    preRun: [
      (mod) => {
        mod.FS.mkdirTree(HOME);
        mod.FS.chdir(HOME);
        watchFiles(mod.FS);
        rememberPaths(mod);
      },
    ],
    onAbort: () => finish(134),
  }).then((mod) => {
    Module = mod;
    post({ type: "ready" });
    while (early.length > 0) receive(early.shift());
  });
})();
