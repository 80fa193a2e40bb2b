/* Answers as text: in a link (#answers=...), from a file, as the lines a
 * run types one at a time.
 *
 *   PoleAnswers.link("file:///home/u/pole-web.html#lang=en", "1\n0 0 0\n")
 *       -> "file:///home/u/pole-web.html#answers=1%0A0%200%200%0A"
 *   PoleAnswers.fragment("1\n0 0 0\n")  -> "#answers=1%0A0%200%200%0A"
 *       the link's part after "#", which any copy of the page takes
 *   PoleAnswers.fromHash("#answers=1%0A0%200%200%0A&lang=en") -> "1\n0 0 0\n"
 *       (null when the fragment holds no answers or they cannot be decoded)
 *   PoleAnswers.fromPasted("file:///C:/u/pole-web.html#answers=1%0A") -> "1\n"
 *       the answers of a text pasted into the page that is a link or its
 *       part after "#" (with or without the "#"); null for any other text
 *   PoleAnswers.lines("1\r\n0 0 0")  -> ["1", "0 0 0"]  the lines to type
 *   PoleAnswers.decode(bytes)         -> the text of an answers file: UTF-8
 *       (its byte-order mark left out), else Windows-1251, as the program
 *       reads either
 *
 * The text is percent-encoded whole (encodeURIComponent), so that line
 * ends, "&", "#", "+" and Cyrillic come back exactly; "+" is not a blank.
 *
 * Works as a CommonJS module (node) and as a browser global, PoleAnswers. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleAnswers = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";
  const KEY = "answers";

  function fromHash(hash) {
    const h = String(hash || "").replace(/^#/, "");
    const parts = h.split("&");
    for (let i = 0; i < parts.length; i++) {
      if (parts[i].indexOf(KEY + "=") !== 0) continue;
      try { return decodeURIComponent(parts[i].slice(KEY.length + 1)); } catch (e) { return null; }
    }
    return null;
  }

  function fragment(text) {
    return "#" + KEY + "=" + encodeURIComponent(text);
  }

  function link(href, text) {
    return String(href).replace(/#.*$/, "") + fragment(text);
  }

  // A link or its fragment is one word: answers themselves never hold
  // "answers=" (no prompt takes letters but a yes or a no).
  function fromPasted(text) {
    const t = String(text).trim();
    if (t === "" || /\s/.test(t)) return null;
    const at = t.indexOf("#");
    const frag = at >= 0 ? t.slice(at + 1) : t;
    if (!new RegExp("(^|&)" + KEY + "=").test(frag)) return null;
    return fromHash(frag);
  }

  function lines(text) {
    const l = String(text).replace(/\r\n?/g, "\n").split("\n");
    if (l.length && l[l.length - 1] === "") l.pop();
    return l;
  }

  function decode(bytes) {
    let b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) b = b.subarray(3);
    try { return new TextDecoder("utf-8", { fatal: true }).decode(b); } catch (e) {
      return new TextDecoder("windows-1251").decode(b);
    }
  }

  return { fromHash: fromHash, fragment: fragment, fromPasted: fromPasted, link: link, lines: lines, decode: decode };
});
