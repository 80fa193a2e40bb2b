#!/usr/bin/env bash
# The workbook of a run (tools/viewer/workbook.js) from each of its routes,
# read by openpyxl and LibreOffice Calc:
#   workbook_test.sh tool  POLE SOURCE_DIR BUILD_DIR   table-trajectory (workbook_test.py)
#   workbook_test.sh pages POLE SOURCE_DIR BUILD_DIR   the pages' buttons in Chromium (workbook_browser.py)
# 77: a skip, with what is missing (node, openpyxl, LibreOffice and its
# python3-uno, pdftoppm; for the pages Chromium, Selenium and the pages).
# WORKBOOK_TEST_KEEP=DIR keeps the rendered charts and the screenshots.
set -uo pipefail
part=$1
pole=$(readlink -f "$2")
src=$(readlink -f "$3")
build=$(readlink -f "$4")
missing() { echo "$1 is not installed (Debian: $2): workbook test skipped"; exit 77; }
command -v node > /dev/null || missing node nodejs
/usr/bin/python3 -c 'import openpyxl' 2> /dev/null || missing openpyxl python3-openpyxl
command -v soffice > /dev/null || missing "LibreOffice Calc" libreoffice-calc
/usr/bin/python3 -c 'import uno' 2> /dev/null || missing "LibreOffice's Python bridge" python3-uno
command -v pdftoppm > /dev/null || missing pdftoppm poppler-utils
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case $part in
  tool)
    /usr/bin/python3 "$src/tests/workbook_test.py" "$pole" "$src" "$tmp"
    ;;
  pages)
    source "$src/tests/browser_present.sh"
    browser_present || exit 77
    for page in pole-viewer.html pole-web.html; do
      [[ -r $build/$page ]] || { echo "no $build/$page (the build needs node, libjs-three, and emscripten for pole-web.html): skipped"; exit 77; }
    done
    cp "$build/pole-viewer.html" "$build/pole-web.html" "$tmp/"
    /usr/bin/python3 "$src/tests/workbook_browser.py" "$tmp" "$tmp/pole-viewer.html" "$tmp/pole-web.html" "$pole" "$src/examples"
    ;;
  *) echo "workbook_test.sh: tool or pages, not $part"; exit 2 ;;
esac
