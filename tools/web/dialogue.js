/* The page's side of a typed dialogue, as a terminal has it: a pasted
 * block taken line by line, the program's stop note filled in when the
 * page's Stop (or Ctrl-C) ends it, and which key ends a run.
 *
 *   PoleDialogue.paste("1 0", 3, 3, " 0\n0 0 1\n0 0")
 *       -> { lines: ["1 0 0", "0 0 1"], rest: "0 0", caret: 3 }
 *     the text pasted at the caret (over the selection from start to end):
 *     each line it ends goes to the program as if Enter were pressed, the
 *     part after its last line end stays in the input line, the caret
 *     after it; "\r\n" and "\r" end a line as "\n" does
 *   PoleDialogue.stopNote("Расчёт прерван после шага {done} из 10; ...", 10, 4)
 *       -> "Расчёт прерван после шага 4 из 10; ..."
 *     the note the program set (its {done}: the whole lines kept, at most
 *     limit), as its stop signal writes it
 *   PoleDialogue.interrupts({ key: "c", code: "KeyC", ctrlKey: true }, "")
 *       -> true: Ctrl-C with nothing selected stops the run (with text
 *     selected it copies it, as a terminal's copy does); any layout, by
 *     the key's place
 *
 * Works as a CommonJS module (node) and as a browser global, PoleDialogue. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleDialogue = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  function paste(value, start, end, text) {
    const v = String(value);
    const from = Math.max(0, Math.min(start === undefined || start === null ? v.length : start, v.length));
    const to = Math.max(from, Math.min(end === undefined || end === null ? from : end, v.length));
    const parts = String(text).replace(/\r\n?/g, "\n").split("\n");
    if (parts.length === 1) {
      return { lines: [], rest: v.slice(0, from) + parts[0] + v.slice(to), caret: from + parts[0].length };
    }
    const lines = parts.slice(0, -1);
    lines[0] = v.slice(0, from) + lines[0];
    const last = parts[parts.length - 1];
    return { lines: lines, rest: last + v.slice(to), caret: last.length };
  }

  function stopNote(note, limit, kept) {
    if (note === null || note === undefined) return "";
    const done = Math.max(0, Math.min(kept, limit));
    return String(note).split("{done}").join(String(done));
  }

  function interrupts(e, selected) {
    if (!e || !e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return false;
    const c = e.code === "KeyC" || (!e.code && (e.key === "c" || e.key === "C"));
    return c && !selected;
  }

  return { paste: paste, stopNote: stopNote, interrupts: interrupts };
});
