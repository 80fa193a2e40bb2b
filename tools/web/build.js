/* Writes pole-web.html: web.html with the viewer (page.js inlines its
 * style, its elements, three.js and its scripts, and the page's own
 * scripts), the program's worker script and the examples' answers.
 *
 *   node build.js OUTPUT.html WORKER.js EXAMPLES_DIR [THREE_DIR]
 *
 * The worker script goes in as plain text, in as many
 * <script type="text/plain" class="pole-worker-part"> elements as it
 * needs: an element's text cannot hold "</script" (it would end the
 * element) or "<!--" (which changes how the parser looks for the end), so
 * the text is split right after each such "<", and the page joins the
 * parts again. Exit status 3: three.js missing; 4: the worker script
 * missing. */
"use strict";
const fs = require("fs");
const path = require("path");
const page = require("../viewer/page.js");

// Text of any kind as plain-text elements whose joined text is the text.
function textParts(text, cls) {
  return text.split(/(?<=<)(?=\/script|!--)/i)
    .map((p) => `<script type="text/plain" class="${cls}">${p}</script>`).join("\n");
}

// The examples, each { name, text }, as JSON that holds no "<".
function examplesElement(dir) {
  const names = fs.readdirSync(dir).filter((f) => f.endsWith(".txt")).sort();
  const list = names.map((f) => ({ name: f.replace(/\.txt$/, ""), text: fs.readFileSync(path.join(dir, f), "utf8") }));
  const json = JSON.stringify(list).replace(/</g, "\\u003c");
  return `<script type="application/json" id="w-examples-data">${json}</script>`;
}

function build(workerFile, examplesDir, threeDir) {
  let worker;
  try { worker = fs.readFileSync(workerFile, "utf8"); } catch (e) {
    const err = new Error(`the worker script ${workerFile} is missing`);
    err.code = 4;
    throw err;
  }
  const html = page.assemble(path.join(__dirname, "../viewer"), threeDir, path.join(__dirname, "web.html"));
  const once = (text, mark, what) => {
    const at = text.lastIndexOf(mark);
    if (at < 0) throw new Error(`web.html has no ${mark}`);
    return text.slice(0, at) + what + text.slice(at + mark.length);
  };
  // The last of each mark is web.html's own: only the page's scripts,
  // which hold no such mark, are inlined after it.
  return once(once(html, "<!--worker-->", textParts(worker, "pole-worker-part")), "<!--examples-->", examplesElement(examplesDir));
}

module.exports = { build, textParts };

if (require.main === module) {
  const [output, workerFile, examplesDir, threeDir] = process.argv.slice(2);
  try {
    fs.writeFileSync(output, build(workerFile, examplesDir, threeDir));
  } catch (e) {
    process.stderr.write(`build.js: ${e.message}\n`);
    process.exit(e instanceof page.MissingThree ? 3 : e.code === 4 ? 4 : 1);
  }
}
