/* Answers as text: in a link (#answers=...), from a file, as the lines a
 * run types one at a time.
 *
 *   PoleAnswers.link("file:///home/u/pole-web.html#lang=en", "1\n0 0 0\n")
 *       -> "file:///home/u/pole-web.html#answers=1%0A0%200%200%0A"
 *   PoleAnswers.fromHash("#answers=1%0A0%200%200%0A&lang=en") -> "1\n0 0 0\n"
 *       (null when the fragment holds no answers or they cannot be decoded)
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

  function link(href, text) {
    const base = String(href).replace(/#.*$/, "");
    return base + "#" + KEY + "=" + encodeURIComponent(text);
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

  return { fromHash: fromHash, link: link, lines: lines, decode: decode };
});
