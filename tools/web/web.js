/* pole-web.html: the program itself (its WebAssembly build, in a worker),
 * with a console pane that behaves as a terminal, and the viewer drawing
 * the trajectory as the run writes it.
 *
 * Each run is a new worker, made from the worker script the page holds
 * (the elements of class pole-worker-part, joined; a page opened from
 * file:// cannot start a worker from a file). What the page and the worker
 * say to each other:
 *   page -> worker  start {typed, columns, answers, zapis}, line {bytes}, eof
 *   worker -> page  ready, out {fd, bytes}, read, zapis {reset, bytes},
 *                   progress {done, total}, exit {status, zapis}
 * A typed run sees a person at a terminal: the lines typed in the input
 * line (or those of the answers, one each time the program waits, as if
 * typed). An answers file is the program's whole standard input, as a pipe.
 * "Zapis.txt" is kept between runs as a folder would keep it: the next run
 * starts with it there.
 *
 * The body's data-run says what is going on, for a person's tools and the
 * tests: "idle", "running", "reading" (waiting for a typed line), "exit N",
 * "stopped", "error: REASON"; data-zapis the bytes of the file so far. */
(function () {
  "use strict";
  const $ = function (id) { return document.getElementById(id); };
  const TX = PoleTexts, A = PoleAnswers, C = PoleConsole;
  TX.add({
    ru: {
      wTitle: "pole: частица в электрическом и магнитном поле", wRun: "Запустить", wStop: "Остановить",
      wOpenAnswers: "Файл ответов…", wExamples: "Пример:", wNoExample: "—", wDownload: "Скачать Zapis.txt",
      wCopyLink: "Ссылка с ответами", wLangSwitch: "EN", wLangTitle: "English", wInput: "ответ", wAnswers: "Ответы",
      wLink: "ссылка с ответами",
      wHint: "Отвечайте в строке ввода и нажимайте Enter; ↑ и ↓ — ответы, данные раньше; " +
        "Ctrl-D в пустой строке — конец ввода. Файл ответов можно перетащить на страницу.",
      wFromLink: "Ответы из ссылки — в поле «Ответы»; «Запустить» вводит их по одному.",
      wExampleShown: function (name) { return "Пример " + name + ": ответы в поле «Ответы»; «Запустить» вводит их по одному."; },
      wRunning: "Программа работает.", wReading: "Программа ждёт ответа.",
      wExit: function (s) { return "Программа завершилась, код " + s + "."; },
      wStopped: function (n) { return "Остановлено; в Zapis.txt целых строк: " + n + "."; },
      wFileRun: function (name) { return "Ответы из файла " + name + "."; },
      wRefused: "Программа не приняла ответ: введите его заново, остальные ответы последуют.",
      wCopied: "Ссылка скопирована.", wCopyBy: "Скопируйте ссылку из поля под ответами.",
      wNoWorker: "В этой странице нет программы (её сборка не нашла WebAssembly-версию).",
      wNoWasm: "Этот браузер не выполняет WebAssembly (он выключен или его нет), а программа страницы — WebAssembly. " +
        "Запустите консольную программу pole (в Windows pole.exe) или откройте страницу в другом браузере " +
        "(Chrome, Firefox, Edge; Safari — без режима блокировки).",
      wProgress: "ход расчёта",
      wWorkerFailed: function (m) { return "Программа не запустилась: " + m; }
    },
    en: {
      wTitle: "pole: a particle in an electric and a magnetic field", wRun: "Run", wStop: "Stop",
      wOpenAnswers: "Answers file…", wExamples: "Example:", wNoExample: "—", wDownload: "Download Zapis.txt",
      wCopyLink: "Copy link", wLangSwitch: "RU", wLangTitle: "Русский", wInput: "answer", wAnswers: "Answers",
      wLink: "link with the answers",
      wHint: "Answer in the input line and press Enter; Up and Down bring back earlier answers; " +
        "Ctrl-D on an empty line ends the input. An answers file can be dropped onto the page.",
      wFromLink: "The link's answers are in the Answers box; Run types them one at a time.",
      wExampleShown: function (name) { return "Example " + name + ": its answers are in the Answers box; Run types them one at a time."; },
      wRunning: "The program is running.", wReading: "The program waits for an answer.",
      wExit: function (s) { return "The program ended with status " + s + "."; },
      wStopped: function (n) { return "Stopped; whole lines in Zapis.txt: " + n + "."; },
      wFileRun: function (name) { return "Answers from the file " + name + "."; },
      wRefused: "The program did not take that answer: type it again, the other answers follow.",
      wCopied: "The link is copied.", wCopyBy: "Copy the link from the box under the answers.",
      wNoWorker: "This page holds no program (its build found no WebAssembly version).",
      wNoWasm: "This browser runs no WebAssembly (it is switched off or missing), and the page's program is WebAssembly. " +
        "Run the console program pole (pole.exe on Windows), or open the page in another browser " +
        "(Chrome, Firefox, Edge; Safari outside Lockdown Mode).",
      wProgress: "progress of the run",
      wWorkerFailed: function (m) { return "The program did not start: " + m; }
    }
  });

  let lang = /(^|[#&])lang=en(&|$)/.test(location.hash) ? "en" : "ru";
  const view = PoleViewer.create($("w-view"), { lang: lang, title: false });
  window.poleViewer = view;
  let L = TX[lang];
  let stateText = null, stateKind = "";
  function say(f, kind) { stateText = f; stateKind = kind || ""; showState(); }
  function showState() {
    const box = $("w-state");
    box.className = stateKind;
    box.textContent = stateText ? stateText(L) : "";
  }
  function applyTexts() {
    L = TX[lang];
    document.documentElement.lang = lang;
    TX.apply($("w-page"), lang);
    showState();
  }
  view.on("language", function (l) { if (l !== lang) { lang = l; applyTexts(); } });
  $("w-lang").addEventListener("click", function () { lang = lang === "ru" ? "en" : "ru"; view.setLanguage(lang); applyTexts(); });

  // ---- The worker script, one Blob for every run.
  let workerUrl = null;
  function workerScript() {
    if (workerUrl) return workerUrl;
    const parts = document.querySelectorAll("script.pole-worker-part");
    if (!parts.length) return null;
    const text = Array.prototype.map.call(parts, function (e) { return e.textContent; }).join("");
    workerUrl = URL.createObjectURL(new Blob([text], { type: "text/javascript" }));
    return workerUrl;
  }

  // ---- The console pane: rows ended go into the <pre> as text, the row
  // being written beside the input line.
  let screen = new C.Screen(), history = new C.History(), rendering = false;
  function render() {
    if (rendering) return;
    rendering = true;
    requestAnimationFrame(function () {
      rendering = false;
      const rows = screen.take();
      if (rows) $("w-rows").appendChild(document.createTextNode(rows));
      $("w-row").textContent = screen.row();
      const c = $("w-console");
      c.scrollTop = c.scrollHeight;
    });
  }
  // A narrower window wraps the rows into more lines: the console that
  // showed its end goes on showing it, as a terminal does.
  let atEnd = true;
  $("w-console").addEventListener("scroll", function () {
    const c = $("w-console");
    atEnd = c.scrollTop + c.clientHeight >= c.scrollHeight - 2;
  });
  window.addEventListener("resize", function () {
    const c = $("w-console");
    if (atEnd) c.scrollTop = c.scrollHeight;
  });
  function clearConsole() {
    screen = new C.Screen();
    $("w-rows").textContent = "";
    $("w-row").textContent = "";
  }
  // The pane's width in characters: the status line's width.
  function columns() {
    const probe = document.createElement("span");
    probe.textContent = "0000000000";
    probe.style.visibility = "hidden";
    $("w-rows").appendChild(probe);
    const w = probe.getBoundingClientRect().width / 10;
    probe.remove();
    const inner = $("w-console").clientWidth - 12;
    return Math.max(20, Math.min(500, Math.floor(inner / (w || 8))));
  }

  // ---- Zapis.txt: the page's file between runs, and the run's bytes.
  let zapis = null;   // the file as the last run left it (Uint8Array), or null: none yet
  function concat(chunks, n) {
    let out = new Uint8Array(n), at = 0;
    chunks.forEach(function (c) { out.set(c, at); at += c.length; });
    return out;
  }
  function wholeLines(b) {
    const k = b.lastIndexOf(10);
    return b.subarray(0, k + 1);
  }
  function lineCount(b) {
    let n = 0;
    for (let i = 0; i < b.length; i++) if (b[i] === 10) n++;
    return n;
  }
  function setZapis(b) {
    zapis = b;
    document.body.setAttribute("data-zapis", b ? String(b.length) : "");
    $("w-download").disabled = !b;
  }

  // ---- The browser's memory a run takes (bench/web-page measures it):
  // the file twice while the run goes on (the worker's file system and the
  // page's copy of what it sent), once after it, and the drawing's
  // positions (25 bytes each, one a line of 46 bytes or more): at most
  // MEMORY_PER_BYTE bytes a byte of the file, beside MEMORY_FIXED for the
  // page itself. What the page can hold: half the machine's memory where
  // the browser tells it (navigator.deviceMemory, GiB), at most
  // MEMORY_ROOM.
  const MEMORY_PER_BYTE = 3, MEMORY_FIXED = 64 * 1048576, MEMORY_ROOM = 2 * 1073741824;
  function memory() {
    const device = navigator.deviceMemory > 0 ? navigator.deviceMemory * 1073741824 / 2 : MEMORY_ROOM;
    return { perByte: MEMORY_PER_BYTE, fixed: MEMORY_FIXED, room: Math.min(MEMORY_ROOM, device) };
  }
  // A browser without WebAssembly (switched off, as by Safari's Lockdown
  // Mode, or a JavaScript engine run without its compilers) cannot run
  // the program: the page says so, and what to use instead.
  const noWasm = typeof WebAssembly !== "object";

  // ---- A run.
  let run = null;
  function setRun(s) { document.body.setAttribute("data-run", s); }
  function start(how) {
    if (run) halt(false);
    if (noWasm) { say(function (L) { return L.wNoWasm; }, "error"); setRun("error: no WebAssembly"); return; }
    const url = workerScript();
    if (!url) { say(function (L) { return L.wNoWorker; }, "error"); setRun("error: no program"); return; }
    clearConsole();
    $("w-progress").value = 0; $("w-percent").textContent = "";
    const r = { typed: how.typed, script: how.script ? how.script.slice() : [], sent: [],
      chunks: [], size: 0, begun: false, decoder: null, pending: null, done: false };
    r.worker = new Worker(url);
    run = r;
    r.worker.onmessage = function (e) { if (run === r) message(r, e.data); };
    r.worker.onerror = function (e) {
      if (run !== r) return;
      e.preventDefault();
      say(function (L) { return L.wWorkerFailed(e.message || "?"); }, "error");
      setRun("error: " + (e.message || "worker"));
      finishRun(r);
    };
    r.start = { type: "start", typed: how.typed, columns: columns(), answers: how.answers || null, zapis: zapis ? zapis.slice() : null, memory: memory() };
    $("w-stop").disabled = false;
    setRun("running");
    say(how.note || running);
    if (how.typed) $("w-input").focus();
  }

  function message(r, m) {
    switch (m.type) {
      case "ready":
        r.worker.postMessage(r.start);
        break;
      case "out":
        screen.write(m.fd, m.bytes);
        render();
        break;
      case "read":
        $("w-prompt").textContent = screen.prompt() || "";
        // The same prompt again, after what the program wrote since: the
        // answer was not taken (a hint says why). The answers wait for a
        // line typed in its place, then go on.
        if (r.script.length && r.answered !== undefined && screen.prompt() === r.answered && screen.all.length > r.rowsAtSend) {
          r.paused = true;
          say(refused);
        }
        if (r.script.length && !r.paused) { send(r, r.script.shift(), false); break; }
        setRun("reading");
        if (!stateText || stateText === running) say(reading);
        break;
      case "zapis":
        if (m.reset || !r.begun) {
          r.chunks = []; r.size = 0; r.pending = null; r.begun = true;
          // The run has emptied the file: the page's copy of the old one
          // is no longer the file (Download takes the run's bytes).
          zapis = null;
          view.begin("Zapis.txt");
        }
        if (m.bytes && m.bytes.length) {
          r.chunks.push(m.bytes); r.size += m.bytes.length;
          feedView(r, m.bytes);
        }
        document.body.setAttribute("data-zapis", String(r.size));
        break;
      case "progress":
        if (m.total > 0) {
          $("w-progress").value = m.done / m.total;
          $("w-percent").textContent = Math.floor(100 * m.done / m.total) + " %";
        }
        break;
      case "exit":
        exited(r, m);
        break;
    }
  }
  const running = function (L) { return L.wRunning; }, reading = function (L) { return L.wReading; };
  const refused = function (L) { return L.wRefused; };

  // The viewer takes whole lines only, so that a run stopped anywhere is
  // drawn as its file is kept.
  function feedView(r, bytes) {
    const k = bytes.lastIndexOf(10);
    if (k < 0) { r.pending = r.pending ? r.pending.concat([bytes]) : [bytes]; return; }
    const parts = (r.pending || []).concat([bytes.subarray(0, k + 1)]);
    r.pending = k + 1 < bytes.length ? [bytes.subarray(k + 1)] : null;
    // The bytes as they came: the viewer reads bytes, a string it would
    // only encode again.
    parts.forEach(function (p) { view.append(p); });
  }

  function exited(r, m) {
    // The worker's own buffer, transferred: taken as it is, not copied.
    const final = m.zapis ? (m.zapis instanceof Uint8Array ? m.zapis : new Uint8Array(m.zapis)) : null;
    // The file the run wrote from its start, as its messages gave it
    // (their bytes are the file's, in order: the same length is the same
    // file), or one it left as it was, or none.
    if (r.begun && final && final.length === r.size) {
      if (r.pending) r.pending.forEach(function (p) { view.append(p); });
      view.finish();
    } else if (final && final.length) {
      view.open(new File([final], "Zapis.txt", { type: "text/plain" }));
    } else if (r.begun) {
      view.reset();
    }
    setZapis(final);
    finishRun(r);
    $("w-progress").value = m.status === 0 && final ? 1 : $("w-progress").value;
    say(function (L) { return L.wExit(m.status); });
    setRun("exit " + m.status);
  }
  function finishRun(r) {
    r.done = true;
    // The run's copy of the file is the page's file now, or gone: its
    // pieces are let go.
    r.chunks = []; r.pending = null;
    $("w-prompt").textContent = "";
    if (r.worker) r.worker.terminate();
    if (run === r) run = null;
    $("w-stop").disabled = true;
    render();
  }
  // Stop: the worker ends where it is; the file keeps its whole lines.
  function halt(tell) {
    const r = run;
    if (!r) return;
    r.worker.terminate();
    if (r.begun) {
      const kept = wholeLines(concat(r.chunks, r.size));
      setZapis(kept);
      view.finish();
      if (tell) say(function (L) { return L.wStopped(lineCount(kept)); });
    } else if (tell) {
      say(function (L) { return L.wStopped(zapis ? lineCount(zapis) : 0); });
    }
    finishRun(r);
    if (tell) setRun("stopped");
  }

  // ---- Typing: a line goes to the program with its "\n", and shows on
  // the console as a terminal echoes it.
  function send(r, line, byUser) {
    r.answered = screen.prompt();
    history.add(r.answered, line);
    r.worker.postMessage({ type: "line", bytes: new TextEncoder().encode(line + "\n") });
    screen.echo(line + "\n");
    r.rowsAtSend = screen.all.length;
    r.sent.push(line);
    if (byUser) {
      $("w-answers").value = r.sent.concat(r.script).join("\n") + "\n";
    }
    setRun("running");
    if (stateText === reading || stateText === refused) say(running);
    render();
  }
  let nav = null;
  const input = $("w-input");
  input.addEventListener("input", function () { nav = null; });
  input.addEventListener("keydown", function (e) {
    if (e.isComposing || e.keyCode === 229) return;
    const r = run;
    if (e.key === "Enter") {
      e.preventDefault();
      if (!r || !r.typed) return;
      const line = input.value;
      input.value = "";
      nav = null;
      // A line typed while the answers are typed for the person takes
      // over from them; one typed for an answer refused goes in its place.
      if (r.paused) r.paused = false; else r.script = [];
      send(r, line, true);
    } else if (e.key === "ArrowUp" || e.key === "ArrowDown") {
      e.preventDefault();
      if (!nav) nav = history.start(screen.prompt(), input.value);
      input.value = e.key === "ArrowUp" ? nav.up() : nav.down();
      input.setSelectionRange(input.value.length, input.value.length);
    } else if ((e.key === "d" || e.key === "D") && e.ctrlKey && !e.altKey && !e.metaKey) {
      if (input.value !== "") return;
      e.preventDefault();
      if (!r || !r.typed || r.eof) return;
      r.eof = true;
      r.script = [];
      r.worker.postMessage({ type: "eof" });
    }
  });
  $("w-console").addEventListener("click", function () {
    if (!window.getSelection || String(window.getSelection()) === "") input.focus();
  });

  // ---- The answers: typed from the Answers box, from a file, from a link.
  function runTyped(note) {
    const lines = A.lines($("w-answers").value);
    start({ typed: true, script: lines, note: note });
  }
  $("w-run").addEventListener("click", function () { runTyped(null); });
  $("w-stop").addEventListener("click", function () { halt(true); });
  function runFile(file) {
    file.arrayBuffer().then(function (buf) {
      const bytes = new Uint8Array(buf);
      $("w-answers").value = A.decode(bytes);
      $("w-answersbox").open = true;
      const name = file.name;
      start({ typed: false, answers: bytes, note: function (L) { return L.wFileRun(name); } });
    });
  }
  $("w-openans").addEventListener("click", function () { $("w-file").click(); });
  $("w-file").addEventListener("change", function () {
    const f = this.files && this.files[0];
    if (f) runFile(f);
    this.value = "";
  });
  // A file dropped anywhere on the page is an answers file (the view's
  // Open… button opens trajectories).
  window.addEventListener("dragover", function (e) { e.preventDefault(); e.stopPropagation(); }, true);
  window.addEventListener("drop", function (e) {
    e.preventDefault();
    e.stopPropagation();
    const f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (f) runFile(f);
  }, true);

  let examples = [];
  const exEl = $("w-examples-data");
  if (exEl) examples = JSON.parse(exEl.textContent);
  examples.forEach(function (ex, i) {
    const o = document.createElement("option");
    o.value = String(i);
    o.textContent = ex.name;
    $("w-examples").appendChild(o);
  });
  $("w-examples").addEventListener("change", function () {
    const ex = examples[Number(this.value)];
    if (!this.value || !ex) return;
    $("w-answers").value = ex.text;
    $("w-answersbox").open = true;
    say(function (L) { return L.wExampleShown(ex.name); });
  });

  $("w-copylink").addEventListener("click", function () {
    const link = A.link(location.href, $("w-answers").value);
    const box = $("w-link");
    box.value = link;
    box.hidden = false;
    $("w-answersbox").open = true;
    document.body.setAttribute("data-link", link);
    const copied = function () { say(function (L) { return L.wCopied; }); };
    const manual = function () { box.select(); say(function (L) { return L.wCopyBy; }); };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(link).then(copied, manual);
    else manual();
  });

  $("w-download").addEventListener("click", function () {
    const b = run && run.begun ? concat(run.chunks, run.size) : zapis;
    if (!b) return;
    const url = URL.createObjectURL(new Blob([b], { type: "text/plain" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = "Zapis.txt";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  });

  // ---- Open: the answers of a link are shown and wait for Run; else a
  // typed run begins, the input line ready.
  applyTexts();
  setZapis(null);
  const fromLink = A.fromHash(location.hash);
  if (noWasm) {
    $("w-run").disabled = true;
    $("w-openans").disabled = true;
    start({ typed: true });
  } else if (fromLink !== null) {
    $("w-answers").value = fromLink;
    $("w-answersbox").open = true;
    say(function (L) { return L.wFromLink; });
    setRun("idle");
    input.focus();
  } else {
    start({ typed: true });
  }
  // A link's answers put into the address of the open page: shown, not run.
  window.addEventListener("hashchange", function () {
    const t = A.fromHash(location.hash);
    if (t === null || t === $("w-answers").value) return;
    $("w-answers").value = t;
    $("w-answersbox").open = true;
    say(function (L) { return L.wFromLink; });
  });
})();
