#!/usr/bin/env bash
# pole-web.html in Chromium driven by Selenium, against the native
# program (tests/web_browser.py, or the script named: web_dialogue.py).
#   web_test.sh NATIVE_POLE SOURCE_DIR PAGE.html [SCRIPT.py]
# 77: a skip, when the browser, Selenium or the page is missing.
# WEB_TEST_KEEP=DIR keeps the screenshots, for a person to look at.
set -uo pipefail
pole=$(readlink -f "$1")
src=$(readlink -f "$2")
page=${3:-}
script=${4:-web_browser.py}
source "$src/tests/init.sh"
source "$src/tests/browser_present.sh"
browser_present || exit 77
[[ -n $page && -r $page ]] ||
  skip_ "no pole-web.html (the build needs emscripten, node and libjs-three): browser test skipped"
# Self-contained: nothing is loaded from elsewhere, the worker script is in it.
if grep -qiE '<(script|link|img|iframe)[^>]* (src|href)=' "$page"; then
  fail "the page loads something: $(grep -oiE '<(script|link|img|iframe)[^>]* (src|href)=[^>]*' "$page" | head -3)"
else
  pass
fi
grep -q '<script type="text/plain" class="pole-worker-part">' "$page" && pass || fail "the page holds no worker script"
if ((fails == 0)); then
  scratch_
  cp "$page" "$tmp/pole-web.html"
  /usr/bin/python3 "$src/tests/$script" "$tmp" "$tmp/pole-web.html" "$pole" "$src/examples" &&
    pass || fail "the page against the program ($script)"
  if [[ -n ${WEB_TEST_KEEP:-} ]]; then mkdir -p "$WEB_TEST_KEEP" && cp "$tmp"/web-*.png "$WEB_TEST_KEEP/"; fi
fi
tally
