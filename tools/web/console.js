/* The console pane's screen: what a terminal shows of the bytes a program
 * writes, for the few controls pole's console uses. The bytes are UTF-8,
 * decoded as they come (a character may be split between two writes);
 * "\n" ends the row, "\r" goes back to its start, so that what follows
 * writes over it, "\033[K" erases from the cursor to the row's end (the
 * status line is drawn with "\r\033[K", and wiped with "\r", blanks, "\r"),
 * "\b" goes one back, "\t" to the next multiple of eight. Any other escape
 * sequence is taken whole and shows nothing; other control bytes show
 * nothing either.
 *
 *   const s = new PoleConsole.Screen();
 *   s.write(1, bytes)       a Uint8Array the program wrote to fd 1 (or 2)
 *   s.echo("1 2 3\n")       what the person typed, as a terminal echoes it
 *   s.text()                every row, the current one last, joined by "\n"
 *   s.take()                the rows ended since the last take(), each with its "\n"
 *   s.row()                 the current row as it stands
 *   s.prompt()              the last row that asks (ends in ": ", "?" or
 *                           "]"), the place of the answer being typed
 *
 *   const h = new PoleConsole.History();
 *   h.add(prompt, line); const nav = h.start(prompt, typedSoFar);
 *   nav.up() / nav.down()   the answers given before at that prompt, newest
 *                           first (or all answers when none was given there)
 *
 * Works as a CommonJS module (node) and as a browser global, PoleConsole. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleConsole = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // A row that asks: a prompt ends in a colon and a blank, a question in
  // "?" or its choices' "]"; hints and messages end in a full stop.
  const PROMPT = /[:?\]]\s*$/;

  function Screen() {
    this.done = [];        // rows ended and not yet taken
    this.all = [];         // every row ended (for text())
    this.cur = [];         // the current row, one character a cell
    this.col = 0;
    this.decoders = {};
    this.esc = {};         // per stream: the escape sequence begun, or undefined
    this.lastPrompt = "";
  }

  Screen.prototype.decoder = function (fd) {
    if (!this.decoders[fd]) this.decoders[fd] = new TextDecoder("utf-8");
    return this.decoders[fd];
  };

  Screen.prototype.write = function (fd, bytes) {
    this.put(fd, this.decoder(fd).decode(bytes, { stream: true }));
  };

  Screen.prototype.echo = function (text) { this.put("echo", text); };

  Screen.prototype.endRow = function () {
    const row = this.cur.join("");
    if (PROMPT.test(row)) this.lastPrompt = row;
    this.done.push(row);
    this.all.push(row);
    this.cur = [];
    this.col = 0;
  };

  Screen.prototype.put = function (stream, s) {
    let esc = this.esc[stream];
    for (let i = 0; i < s.length; i++) {
      let c = s[i];
      const code = s.charCodeAt(i);
      if (code >= 0xd800 && code < 0xdc00 && i + 1 < s.length) c = s[i] + s[++i];
      if (esc !== undefined) {
        esc += c;
        // ESC [ parameters final: a CSI sequence ends at a byte from @ to ~;
        // ESC and one other character is a sequence of its own.
        if (esc.length === 1) {
          if (c !== "[") { esc = undefined; }
        } else if (code >= 0x40 && code <= 0x7e) {
          if (c === "K" && /^\[0?K$/.test(esc)) this.cur.length = Math.min(this.cur.length, this.col);
          esc = undefined;
        }
        continue;
      }
      if (c === "\x1b") { esc = ""; continue; }
      if (c === "\n") { this.endRow(); continue; }
      if (c === "\r") { this.col = 0; continue; }
      if (c === "\b") { if (this.col > 0) this.col--; continue; }
      if (c === "\t") {
        const to = (Math.floor(this.col / 8) + 1) * 8;
        while (this.col < to) this.cell(" ");
        continue;
      }
      if (code < 0x20 || code === 0x7f) continue;
      this.cell(c);
    }
    this.esc[stream] = esc;
  };

  Screen.prototype.cell = function (c) {
    while (this.cur.length < this.col) this.cur.push(" ");
    this.cur[this.col++] = c;
  };

  Screen.prototype.row = function () { return this.cur.join(""); };

  Screen.prototype.text = function () { return this.all.concat([this.row()]).join("\n"); };

  Screen.prototype.take = function () {
    const rows = this.done;
    this.done = [];
    return rows.map(function (r) { return r + "\n"; }).join("");
  };

  Screen.prototype.prompt = function () {
    const row = this.row();
    return PROMPT.test(row) ? row : this.lastPrompt;
  };

  // The answers given, by the prompt they answered. Up goes back through
  // those of the prompt now asked, newest first; when that prompt had
  // none, through every answer given. The line being typed is kept as the
  // entry past the newest, where Down comes back to.
  function History() { this.entries = []; }

  History.prototype.add = function (prompt, line) {
    if (line === "") return;
    this.entries.push({ prompt: prompt, line: line });
  };

  History.prototype.list = function (prompt) {
    const here = this.entries.filter(function (e) { return e.prompt === prompt; });
    const from = here.length ? here : this.entries;
    // Each answer once, at its newest place.
    const seen = {}, out = [];
    for (let i = from.length - 1; i >= 0; i--) {
      const l = from[i].line;
      if (!Object.prototype.hasOwnProperty.call(seen, l)) { seen[l] = true; out.push(l); }
    }
    return out;   // newest first
  };

  History.prototype.start = function (prompt, typed) {
    let list = this.list(prompt), at = -1;
    return {
      up: function () { if (at + 1 < list.length) at++; return at < 0 ? typed : list[at]; },
      down: function () { if (at >= 0) at--; return at < 0 ? typed : list[at]; },
      length: list.length
    };
  };

  return { Screen: Screen, History: History };
});
