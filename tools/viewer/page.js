/* The viewer as one HTML file that fetches nothing: a page with its style
 * sheet, the view's elements, three.js and the scripts inlined. The build
 * writes pole-viewer.html (viewer.html) with no data, which opens files
 * itself; view-trajectory puts one trajectory into it.
 *
 * In a page each line
 *   <!--inline NAME-->
 * stands for the file NAME (beside the page, else among the viewer's
 * files): a .css file becomes a <style> element, a .js file a <script>
 * element; the line
 *   <!--inline viewer-->
 * stands for all the viewer needs but its style sheet, in order: the view's
 * elements (view.html, as <template id="pole-view">), three.js (Debian's
 * libjs-three, /usr/share/javascript/three, or the folder given) and the
 * viewer's scripts (VIEWER_SCRIPTS), after which PoleViewer.create can be
 * called. A page that embeds the viewer writes
 *   <!--inline viewer.css-->   in its head, and
 *   <!--inline viewer-->       before its own scripts.
 * The line
 *   <!--data-->
 * is where a trajectory goes.
 *
 *   node page.js OUTPUT.html [THREE_DIR] [PAGE.html]
 *       writes PAGE.html (default: viewer.html) with everything inlined
 */
"use strict";
const fs = require("fs");
const path = require("path");

const DEFAULT_THREE = "/usr/share/javascript/three";
const DATA_MARK = "<!--data-->";

// The three.js files the page uses, as the folder of libjs-three has them.
const THREE_FILES = ["three.min.js", "examples/js/controls/OrbitControls.js"];

// The viewer's scripts, in the order they need one another:
// trajectory.js first, with the id by which the reading worker finds it
// (theory.js too, for the theory panel's worker; workbook.js for the
// workbook's).
const VIEWER_SCRIPTS = ["trajectory.js", "theory.js", "texts.js", "detail.js", "reading.js", "scene.js", "camera.js", "frame.js",
  "chart.js", "playback.js", "picture.js", "view.js", "workbook.js", "workbook-ui.js"];
const SCRIPT_IDS = { "trajectory.js": "pole-trajectory", "theory.js": "pole-theory", "workbook.js": "pole-workbook" };

class MissingThree extends Error {}

// A script can be inlined unless it holds "</script", which would end its
// element early (none of Debian's files do; the check keeps it so).
function scriptElement(file, text, id) {
  if (/<\/script/i.test(text)) throw new MissingThree(`${file} cannot be inlined (it holds </script)`);
  return `<script${id ? ` id="${id}"` : ""}>\n${text}\n</script>`;
}

function threeScripts(threeDir) {
  return THREE_FILES.map((f) => {
    const file = path.join(threeDir, f);
    let text;
    try { text = fs.readFileSync(file, "utf8"); } catch (e) {
      throw new MissingThree(`three.js is not installed (${file} is missing); on Debian: apt-get install libjs-three`);
    }
    return scriptElement(file, text);
  });
}

// The page with no data, as a string. Throws MissingThree when a file of
// three.js is not there.
function assemble(viewerDir, threeDir, pageFile) {
  threeDir = threeDir || DEFAULT_THREE;
  pageFile = pageFile || path.join(viewerDir, "viewer.html");
  const html = fs.readFileSync(pageFile, "utf8");
  const find = (name) => {
    const near = path.join(path.dirname(pageFile), name);
    return fs.existsSync(near) ? near : path.join(viewerDir, name);
  };
  const inline = (name) => {
    const file = find(name);
    const text = fs.readFileSync(file, "utf8");
    if (name.endsWith(".css")) return `<style>\n${text}</style>`;
    return scriptElement(file, text, SCRIPT_IDS[name]);
  };
  return html.replace(/^[ \t]*<!--inline ([^ ]+?)-->[ \t]*$/gm, (line, name) => {
    if (name !== "viewer") return inline(name);
    const view = fs.readFileSync(path.join(viewerDir, "view.html"), "utf8").replace(/^<!--[^]*?-->\n/, "");
    return [`<template id="pole-view">\n${view}</template>`, ...threeScripts(threeDir),
      ...VIEWER_SCRIPTS.map((f) => scriptElement(path.join(viewerDir, f), fs.readFileSync(path.join(viewerDir, f), "utf8"),
        SCRIPT_IDS[f]))].join("\n");
  });
}

function htmlEscape(s) {
  return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// The page with a trajectory in it, in three parts: the page up to the
// data (its title the heading), the data elements, the rest. The data is
// the file's text as it stands (it was read and found to be a
// trajectory, so it holds only digits, signs, points, e, inf, nan, blanks
// and line ends), without a byte-order mark: one element of id trajectory
// (named by the file's name), and for a large file more, of class
// trajectory-more, each split at a line end and at most DATA_PART bytes, so
// that no element's text is longer than a browser's strings may be.
const DATA_PART = 16 << 20;
function around(page, name, heading) {
  const at = page.indexOf(DATA_MARK);
  if (at < 0) throw new Error("the page has no place for data");
  return {
    head: page.slice(0, at).replace(/<title>[^<]*<\/title>/, `<title>${htmlEscape(heading)}</title>`),
    open: (first) => first ? `<script type="text/plain" id="trajectory" data-name="${htmlEscape(name)}">`
      : `<script type="text/plain" class="trajectory-more">`,
    close: "</script>\n",
    tail: page.slice(at + DATA_MARK.length)
  };
}
function withData(page, name, text, heading) {
  const p = around(page, name, heading);
  return p.head + p.open(true) + text + p.close + p.tail;
}

module.exports = { assemble, withData, around, htmlEscape, MissingThree, DEFAULT_THREE, THREE_FILES, VIEWER_SCRIPTS, DATA_PART };

if (require.main === module) {
  const [output, threeDir, pageFile] = process.argv.slice(2);
  try {
    fs.writeFileSync(output, assemble(__dirname, threeDir, pageFile));
  } catch (e) {
    process.stderr.write(`page.js: ${e.message}\n`);
    process.exit(e instanceof MissingThree ? 3 : 1);
  }
}
