/* The viewer as one HTML file that fetches nothing: viewer.html with its
 * style sheet, three.js and the scripts inlined. The build writes it with
 * no data (pole-viewer.html, which opens files itself); view-trajectory
 * puts one trajectory into it.
 *
 * In viewer.html each line
 *   <!--inline NAME-->
 * stands for the file NAME: a .css file becomes a <style> element, a .js
 * file a <script> element; "three:PATH" names a file of three.js (Debian's
 * libjs-three, /usr/share/javascript/three, or the folder given). The line
 *   <!--data-->
 * is where a trajectory goes.
 *
 *   node page.js OUTPUT.html [THREE_DIR]   writes the page with no data
 */
"use strict";
const fs = require("fs");
const path = require("path");

const DEFAULT_THREE = "/usr/share/javascript/three";
const DATA_MARK = "<!--data-->";

// The three.js files the page uses, as the folder of libjs-three has them.
const THREE_FILES = ["three.min.js", "examples/js/controls/OrbitControls.js",
  "examples/js/lines/LineSegmentsGeometry.js", "examples/js/lines/LineMaterial.js",
  "examples/js/lines/LineSegments2.js"];

class MissingThree extends Error {}

// A script can be inlined unless it holds "</script", which would end its
// element early (none of Debian's files do; the check keeps it so).
function scriptElement(file, text, id) {
  if (/<\/script/i.test(text)) throw new MissingThree(`${file} cannot be inlined (it holds </script)`);
  return `<script${id ? ` id="${id}"` : ""}>\n${text}\n</script>`;
}

// The page with no data, as a string. Throws MissingThree when a file of
// three.js is not there.
function assemble(viewerDir, threeDir) {
  threeDir = threeDir || DEFAULT_THREE;
  const html = fs.readFileSync(path.join(viewerDir, "viewer.html"), "utf8");
  return html.replace(/^[ \t]*<!--inline ([^ ]+?)(?: id=([a-z-]+))?-->[ \t]*$/gm, (line, name, id) => {
    if (name === "three") {
      return THREE_FILES.map((f) => {
        const file = path.join(threeDir, f);
        let text;
        try { text = fs.readFileSync(file, "utf8"); } catch (e) {
          throw new MissingThree(`three.js is not installed (${file} is missing); on Debian: apt-get install libjs-three`);
        }
        return scriptElement(file, text);
      }).join("\n");
    }
    const file = path.join(viewerDir, name);
    const text = fs.readFileSync(file, "utf8");
    if (name.endsWith(".css")) return `<style>\n${text}</style>`;
    return scriptElement(file, text, id);
  });
}

function htmlEscape(s) {
  return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// The page with a trajectory in it: the file's text as it stands (it was
// read and found to be a trajectory, so it holds only digits, signs,
// points, e, inf, nan, blanks and line ends), without a byte-order mark.
// heading is the page's title.
function withData(page, name, text, heading) {
  const at = page.indexOf(DATA_MARK);
  if (at < 0) throw new Error("the page has no place for data");
  const data = `<script type="text/plain" id="trajectory" data-name="${htmlEscape(name)}">${text}</script>`;
  return page.slice(0, at).replace(/<title>[^<]*<\/title>/, `<title>${htmlEscape(heading)}</title>`) +
    data + page.slice(at + DATA_MARK.length);
}

module.exports = { assemble, withData, htmlEscape, MissingThree, DEFAULT_THREE, THREE_FILES };

if (require.main === module) {
  const [output, threeDir] = process.argv.slice(2);
  try {
    fs.writeFileSync(output, assemble(__dirname, threeDir));
  } catch (e) {
    process.stderr.write(`page.js: ${e.message}\n`);
    process.exit(e instanceof MissingThree ? 3 : 1);
  }
}
