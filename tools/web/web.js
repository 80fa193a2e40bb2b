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
 *                   progress {done, total}, answers {lines, voided},
 *                   stop-note {note, limit}, exit {status, zapis}
 * A typed run sees a person at a terminal: the lines typed in the input
 * line (or those of the answers, one each time the program waits, as if
 * typed). An answers file is the program's whole standard input, as a pipe.
 * "Zapis.txt" is kept between runs as a folder would keep it: the next run
 * starts with it there. The Answers box holds, once a person has typed in
 * a run, the answers the program took (the worker's "answers"), so that
 * Run types the dialogue as it was meant.
 *
 * The body's data-run says what is going on, for a person's tools and the
 * tests: "idle", "running", "reading" (waiting for a typed line), "exit N",
 * "stopped", "error: REASON"; data-zapis the bytes of the file so far. */
(function () {
  "use strict";
  const $ = function (id) { return document.getElementById(id); };
  const TX = PoleTexts, A = PoleAnswers, C = PoleConsole, D = PoleDialogue;
  TX.add({
    ru: {
      wTitle: "pole: частица в электрическом и магнитном поле", wRun: "Запустить", wStop: "Остановить",
      wOpenAnswers: "Файл ответов…", wExamples: "Пример:", wNoExample: "—", wDownload: "Скачать Zapis.txt",
      wCopyLink: "Ссылка с ответами", wLangSwitch: "EN", wLangTitle: "English", wInput: "ответ", wAnswers: "Ответы",
      wLink: "ссылка с ответами",
      wNew: "Новый диалог", wSaveAnswers: "Сохранить ответы", wEnterNew: "Enter — новый диалог",
      wHint: "Отвечайте в строке ввода и нажимайте Enter; ↑ и ↓ — ответы, данные раньше; " +
        "вставленные строки (Ctrl-V) идут по одной; Ctrl-C — остановить программу, " +
        "Ctrl-D в пустой строке — конец ввода. Файл ответов можно перетащить на страницу.",
      wAgain: "«Запустить» — те же ответы снова; Enter или «Новый диалог» — новый диалог.",
      wLinkHere: "Ссылка на файл (file://) откроется только на этом компьютере. Для другого: «Сохранить ответы» " +
        "даёт файл ответов (его открывают кнопкой «Файл ответов…»), а часть ссылки после # (она в поле под " +
        "ответами) вставляют в поле «Ответы» своей копии страницы. Целая ссылка работает, когда страница лежит на веб-сервере.",
      wFromLink: "Ответы из ссылки — в поле «Ответы»; «Запустить» вводит их по одному.",
      wExampleShown: function (name) { return "Пример " + name + ": ответы в поле «Ответы»; «Запустить» вводит их по одному."; },
      wRunning: "Программа работает.", wReading: "Программа ждёт ответа.",
      wNoTyping: "Ответы идут из файла, набранное не идёт программе; «Остановить» или Ctrl-C её остановит.",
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
      wNew: "New dialogue", wSaveAnswers: "Save answers", wEnterNew: "Enter: a new dialogue",
      wHint: "Answer in the input line and press Enter; Up and Down bring back earlier answers; " +
        "pasted lines (Ctrl-V) go in one at a time; Ctrl-C stops the program, " +
        "Ctrl-D on an empty line ends the input. An answers file can be dropped onto the page.",
      wAgain: "Run: the same answers again; Enter or New dialogue: a new dialogue.",
      wLinkHere: "A link to a file (file://) opens on this computer only. For another one: Save answers gives an " +
        "answers file (opened there with Answers file…), and the part of the link after # (in the box under the " +
        "answers) is pasted into the Answers box of one's own copy of the page. A whole link works when the page is on a web server.",
      wFromLink: "The link's answers are in the Answers box; Run types them one at a time.",
      wExampleShown: function (name) { return "Example " + name + ": its answers are in the Answers box; Run types them one at a time."; },
      wRunning: "The program is running.", wReading: "The program waits for an answer.",
      wNoTyping: "The answers come from a file, what is typed does not reach the program; Stop or Ctrl-C stops it.",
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
  // The run against the theory, shown when a run ends (theory-panel.js).
  const theory = PoleTheoryPanel.create($("w-theory"));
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
    showEnded();
  }
  // A switch pressed mid-dialogue gives the focus back to the answers:
  // the next answer's blanks and Enter would press it again.
  function backToAnswers() { if (run && run.typed) $("w-input").focus(); }
  view.on("language", function (l) { if (l !== lang) { lang = l; applyTexts(); } backToAnswers(); });
  $("w-lang").addEventListener("click", function () {
    lang = lang === "ru" ? "en" : "ru"; view.setLanguage(lang); applyTexts(); backToAnswers();
  });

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
  // The workbook of the run that ended, with the answers it was given.
  let ranWith = null;
  const workbook = PoleWorkbookUI.attach(view, { after: $("w-download"), answers: function () { return ranWith; }, enabled: function () { return !run; } });
  function setRun(s) { document.body.setAttribute("data-run", s); }
  function start(how) {
    if (run) halt(false);
    if (noWasm) { say(function (L) { return L.wNoWasm; }, "error"); setRun("error: no WebAssembly"); return; }
    const url = workerScript();
    if (!url) { say(function (L) { return L.wNoWorker; }, "error"); setRun("error: no program"); return; }
    clearConsole();
    $("w-progress").value = 0; $("w-percent").textContent = "";
    const r = { file: how.answers || null, typed: how.typed, script: how.script ? how.script.slice() : [],
      ahead: how.ahead && how.ahead.length ? how.ahead.slice() : null, touched: false, reading: false,
      took: null, stopNote: null, chunks: [], size: 0, begun: false, decoder: null, pending: null, done: false };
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
    showEnded();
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
        r.reading = true;
        // Lines typed before the program began (after the last one ended)
        // go at its first wait, together, as typed ahead at a terminal.
        if (r.ahead) { const ahead = r.ahead; r.ahead = null; ahead.forEach(function (l) { enter(r, l); }); break; }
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
      case "answers":
        // The answer just typed for the person was not taken (a hint says
        // why): the answers wait for a line typed in its place, then go on.
        r.took = m.lines;
        if (m.voided && r.script.length) { r.paused = true; say(refused); }
        if (r.touched) showTaken(r);
        break;
      case "stop-note":
        r.stopNote = m;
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
    // A typed run is read from the answers the program took, one a
    // question, as a file of them is.
    theory.runEnded({ typed: false, answers: r.typed ? (r.took || []).map(function (l) { return l + "\n"; }).join("")
      : A.decode(r.start.answers || new Uint8Array(0)), zapis: final, status: m.status });
    finishRun(r);
    $("w-progress").value = m.status === 0 && final ? 1 : $("w-progress").value;
    say(function (L) { return L.wExit(m.status) + " " + L.wAgain; });
    setRun("exit " + m.status);
  }
  function finishRun(r) {
    r.done = true;
    // A typed run's answers are those the program took, one a question, as a
    // file of them would give them.
    ranWith = r.file ? { text: A.decode(r.file), typed: false }
      : r.took ? { text: r.took.map(function (l) { return l + "\n"; }).join(""), typed: false } : null;
    setTimeout(workbook.refresh, 0);
    // The run's copy of the file is the page's file now, or gone: its
    // pieces are let go.
    r.chunks = []; r.pending = null;
    $("w-prompt").textContent = "";
    if (r.worker) r.worker.terminate();
    if (run === r) run = null;
    $("w-stop").disabled = true;
    showEnded();
    render();
  }
  // Stop: the worker ends where it is; the file keeps its whole lines.
  // Told (Stop, or Ctrl-C: byKey), the console ends as a terminal's does
  // when a stop signal ends the program there.
  function halt(tell, byKey) {
    const r = run;
    if (!r) return;
    r.worker.terminate();
    let lines = zapis ? lineCount(zapis) : 0;
    if (r.begun) {
      const kept = wholeLines(concat(r.chunks, r.size));
      setZapis(kept);
      view.finish();
      lines = lineCount(kept);
    }
    if (tell) {
      stopped(r, byKey, r.begun ? lines : 0);
      say(function (L) { return L.wStopped(lines) + " " + L.wAgain; });
    }
    finishRun(r);
    if (tell) setRun("stopped");
  }
  // The echo of Ctrl-C; the status line of a run erased (the program is
  // not waiting for a line: the row is its status line); then the note
  // the program set for a stop, its {done} the lines this run kept.
  function stopped(r, byKey, done) {
    const note = r.stopNote && r.stopNote.note;
    if (byKey) screen.echo("^C");
    if (!r.reading) screen.echo("\r\x1b[K");
    if (note) screen.write(2, new TextEncoder().encode(D.stopNote(note, r.stopNote.limit, done)));
    else if (byKey) screen.echo("\n");
  }
  // After the end the input line says what Enter does there.
  function showEnded() { $("w-input").placeholder = run ? "" : L.wEnterNew; }

  // ---- Typing: a line goes to the program with its "\n", and shows on
  // the console as a terminal echoes it.
  function send(r, line, byUser) {
    r.answered = screen.prompt();
    history.add(r.answered, line);
    r.worker.postMessage({ type: "line", bytes: new TextEncoder().encode(line + "\n") });
    screen.echo(line + "\n");
    r.reading = false;
    if (byUser) r.touched = true;
    setRun("running");
    if (stateText === reading || stateText === refused) say(running);
    render();
  }
  // A line the person typed (Enter, or a line of a paste). Typed while the
  // answers are typed for the person it takes over from them; typed for an
  // answer refused it goes in its place.
  function enter(r, line) {
    if (r.paused) r.paused = false; else r.script = [];
    send(r, line, true);
  }
  // The Answers box: the answers the program took, then those still to
  // be typed for the person.
  function showTaken(r) {
    $("w-answers").value = (r.took || []).concat(r.script).map(function (l) { return l + "\n"; }).join("");
  }
  // A dialogue from the menu; fresh: the answers of the last one and the
  // example chosen go. ahead: lines typed before it began.
  function newDialogue(fresh, ahead) {
    if (fresh) {
      $("w-answers").value = "";
      $("w-examples").value = "";
      $("w-link").hidden = true;
    }
    start({ typed: true, ahead: ahead });
  }
  let nav = null;
  const input = $("w-input");
  input.addEventListener("input", function () { nav = null; });
  input.addEventListener("keydown", function (e) {
    if (e.isComposing || e.keyCode === 229) return;
    const r = run;
    if (e.key === "Enter") {
      e.preventDefault();
      if (r && !r.typed) { say(function (L) { return L.wNoTyping; }); return; }
      const line = input.value;
      input.value = "";
      nav = null;
      // After the end, Enter begins a new dialogue; a line typed there is
      // its first answer.
      if (!r) { newDialogue(false, line === "" ? [] : [line]); return; }
      enter(r, line);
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
  // Ctrl-C in the console stops the program as Stop does; with text
  // selected it copies it.
  $("w-console").addEventListener("keydown", function (e) {
    const inInput = e.target === input && input.selectionStart !== input.selectionEnd;
    const selected = inInput ? "x" : (window.getSelection ? String(window.getSelection()) : "");
    if (!run || !D.interrupts(e, selected)) return;
    e.preventDefault();
    halt(true, true);
  });
  // A block pasted goes in line by line, as at a terminal: each line it
  // ends as if Enter were pressed, its rest left in the input line. A link
  // with answers, or its part after "#", puts them in the Answers box.
  input.addEventListener("paste", function (e) {
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (takeLink(text)) { e.preventDefault(); return; }
    if (!/[\r\n]/.test(text)) return;
    e.preventDefault();
    const p = D.paste(input.value, input.selectionStart, input.selectionEnd, text);
    input.value = p.rest;
    input.setSelectionRange(p.caret, p.caret);
    nav = null;
    if (!p.lines.length) return;
    const r = run;
    if (!r) { newDialogue(false, p.lines); return; }
    if (!r.typed) return;
    p.lines.forEach(function (l) { enter(r, l); });
  });
  $("w-answers").addEventListener("paste", function (e) {
    if (takeLink(e.clipboardData ? e.clipboardData.getData("text/plain") : "")) e.preventDefault();
  });
  function takeLink(text) {
    const t = A.fromPasted(text);
    if (t === null) return false;
    $("w-answers").value = t;
    $("w-answersbox").open = true;
    $("w-examples").value = "";
    say(function (L) { return L.wFromLink; });
    return true;
  }

  // ---- The answers: typed from the Answers box, from a file, from a link.
  function runTyped(note) {
    const lines = A.lines($("w-answers").value);
    start({ typed: true, script: lines, note: note });
  }
  $("w-run").addEventListener("click", function () { runTyped(null); });
  $("w-stop").addEventListener("click", function () { halt(true); });
  $("w-new").addEventListener("click", function () { newDialogue(true); });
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
    // «—»: no example, its answers leave the box.
    if (!this.value) { $("w-answers").value = ""; say(null); return; }
    if (!ex) return;
    $("w-answers").value = ex.text;
    $("w-answersbox").open = true;
    say(function (L) { return L.wExampleShown(ex.name); });
  });

  // A page opened from a file is at that address on this computer only:
  // there the link's part after "#" is given, which any copy of the page
  // takes, and the page says how to send the answers.
  $("w-copylink").addEventListener("click", function () {
    const local = location.protocol === "file:";
    const text = $("w-answers").value;
    const link = local ? A.fragment(text) : A.link(location.href, text);
    const box = $("w-link");
    box.value = link;
    box.hidden = false;
    $("w-answersbox").open = true;
    document.body.setAttribute("data-link", link);
    const copied = function () { say(function (L) { return local ? L.wLinkHere : L.wCopied; }); };
    const manual = function () { box.select(); say(function (L) { return local ? L.wLinkHere : L.wCopyBy; }); };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(link).then(copied, manual);
    else manual();
  });

  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }
  $("w-download").addEventListener("click", function () {
    const b = run && run.begun ? concat(run.chunks, run.size) : zapis;
    if (b) save(new Blob([b], { type: "text/plain" }), "Zapis.txt");
  });
  // The answers as a file to send: UTF-8, as the box holds them.
  $("w-saveanswers").addEventListener("click", function () {
    save(new Blob([$("w-answers").value], { type: "text/plain;charset=utf-8" }), "answers.txt");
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
