// The worker script as plain-text elements: the page joins their texts
// again, and no element ends early where the script holds "</script" or
// changes how its end is found where it holds "<!--".
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { textParts } = require(path.join(__dirname, "../../tools/web/build.js"));

// The texts as an HTML parser takes them: each element's text runs to the
// first "</script" (case-insensitive) after its start tag.
function parsed(html) {
  const out = [];
  const open = /<script type="text\/plain" class="w">/g;
  let m;
  while ((m = open.exec(html))) {
    const from = m.index + m[0].length;
    const end = html.slice(from).search(/<\/script/i);
    out.push(html.slice(from, from + end));
    open.lastIndex = from + end;
  }
  return out;
}

test("the parts join to the text, none holds </script or <!--", () => {
  const texts = [
    "let a = 1;",
    "s = '</script>'; t = \"</SCRIPT \"; u = `<\\/script>`;",
    "x = '<!-- <script>'; y = 1 <!--2; z = '-->';",
    "<</script<<!--<</ScRiPt>",
    "</script",
    "",
  ];
  for (const t of texts) {
    const parts = parsed(textParts(t, "w"));
    assert.strictEqual(parts.join(""), t, JSON.stringify(t));
    for (const p of parts) assert.ok(!/<\/script|<!--/i.test(p), `${JSON.stringify(t)}: part ${JSON.stringify(p)}`);
  }
});
