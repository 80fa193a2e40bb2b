#!/usr/bin/env bash
# The HTML viewer: the trajectory in the page, view-trajectory's error
# messages and exit codes ("data"); and the pages of many runs, and the
# page with no data (BUILD_DIR/pole-viewer.html, or made here), as
# Chromium driven by Selenium opens them from file:// ("browser", the
# checks in view_browser.py); a run of more than 10^7 positions through
# both tools and the page ("big").
#   view_test.sh data|browser|big POLE_BINARY SOURCE_DIR [BUILD_DIR]
set -uo pipefail
mode=$1
pole=$(readlink -f "$2")
src=$(readlink -f "$3")
build=${4:+$(readlink -f "$4")}
view=$src/tools/view-trajectory
source "$src/tests/init.sh"
three=${THREEJS_DIR:-/usr/share/javascript/three}
[[ -r $three/three.min.js ]] || skip_ "three.js is not installed (Debian: libjs-three): viewer test skipped"
scratch_
cd "$tmp"

# The trajectory the page holds: the text of its data element.
data_of() {  # data_of HTML
  awk 'index($0, "<script type=\"text/plain\" id=\"trajectory\"") == 1 { on = 1; sub(/^[^>]*>/, "") }
    on { if (sub(/<\/script>.*/, "")) { printf "%s", $0; exit } print }' "$1"
}
if [[ $mode == data ]]; then
  # Every example: the page holds the file as it stands and counts its
  # positions as plot-trajectory does: the last line, which repeats the one
  # before, is not a position of its own.
  for ex in gyration exb-drift point-orbit inverse-square; do
    mkdir "$ex" && (cd "$ex" && "$pole" < "$src/examples/$ex.txt" > /dev/null)
    steps=$(($(wc -l < "$ex/Zapis.txt") - 1))
    check "$ex page" 0 "$ex.html: $steps positions, one per step" -- "$view" "$ex/Zapis.txt" -o "$ex.html"
    if ! cmp <(data_of "$ex.html") "$ex/Zapis.txt" > d.txt; then
      fail "$ex: the page's data is not the file:"; cat d.txt
    else
      pass
    fi
  done

  # Spellings that are not JSON, lines that are not finite, a CRLF.
  printf '+1 .5 1.\n007 -0 1e-3\n1 nan 3\ninf 2 3\n1e400 0 0\n-.0 1e-400 2E+2\n4 5 6\r\n' > odd.txt
  check "odd spellings" 0 "odd.html: 7 positions (3 not finite, left out)" -- "$view" odd.txt -o odd.html
  cmp <(data_of odd.html) odd.txt && pass || fail "odd spellings: the page's data is not the file"

  # What an editor adds: a byte-order mark (left out of the page), CRLF
  # line ends, blank lines at the end.
  printf '\xef\xbb\xbf1 2 3\r\n4 5 6\r\n4 5 6\r\n\r\n\r\n' > edited.txt
  check "BOM, CRLF, blank lines" 0 "edited.html: 2 positions, one per step" -- "$view" edited.txt -o edited.html
  cmp <(data_of edited.html) <(tail -c +4 edited.txt) && pass || fail "edited: the page's data is not the file without its mark"

  # A bad field is quoted with its control bytes escaped, cut to 40
  # characters (23 for the escapes, 17 nines): no byte of the file's terminal
  # escape reaches the message.
  printf '1 2 3\n1 2 \033[2J\033]0;title\007%s\n' "$(printf '9%.0s' {1..60})" > hostile.txt
  check "bad field quoted" 1 'line 2: not a number: \x1b[2J\x1b]0;title\x0799999999999999999...)' -- "$view" hostile.txt
  if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' err.txt; then fail "control bytes in the message: $(od -c err.txt | head -3)"; else pass; fi

  # -o naming the input, by any path: refused, status 2, the input as it was.
  mkdir -p same/sub && cp exb-drift/Zapis.txt same/Zapis.txt && cp same/Zapis.txt same/orig.txt
  ln -s Zapis.txt same/link.txt && ln same/Zapis.txt same/hard.txt
  for out in same/Zapis.txt ./same/Zapis.txt same/sub/../Zapis.txt "$tmp/same/Zapis.txt" same/link.txt same/hard.txt; do
    check "-o $out is the input" 2 "is the trajectory file same/Zapis.txt itself" -- "$view" same/Zapis.txt -o "$out"
    cmp -s same/Zapis.txt same/orig.txt && pass || fail "-o $out: the input was changed"
  done
  check "-o the input, from its folder" 2 "-o Zapis.txt is the trajectory file Zapis.txt itself" -- bash -c "cd same && '$view' -o Zapis.txt"
  cmp -s same/Zapis.txt same/orig.txt && pass || fail "-o Zapis.txt from its folder: the input was changed"

  # Self-contained: the library is inlined and nothing is loaded.
  if grep -qiE '<(script|link|img|iframe)[^>]* (src|href)=' gyration.html; then
    fail "the page loads something: $(grep -oiE '<(script|link|img|iframe)[^>]* (src|href)=[^>]*' gyration.html | head -3)"
  elif ! grep -qF "$(head -c 200 "$three/three.min.js")" gyration.html; then
    fail "three.js is not inlined"
  else
    pass
  fi
  # The page with no data, as the build writes it, is the same page.
  if [[ -n $build && -r $build/pole-viewer.html ]]; then
    if grep -q 'id="trajectory"' "$build/pole-viewer.html"; then fail "pole-viewer.html holds data"
    elif ! grep -qF "$(head -c 200 "$three/three.min.js")" "$build/pole-viewer.html"; then fail "pole-viewer.html: three.js is not inlined"
    else pass; fi
  fi
  # The file name in the title and in the data's attribute is text, not markup.
  cp exb-drift/Zapis.txt 'a<b>&"c.txt'
  check "name in title" 0 "1431 positions" -- "$view" 'a<b>&"c.txt' -o amp.html
  grep -qF '<title>a&lt;b&gt;&amp;&quot;c.txt: 1431 positions, one per step</title>' amp.html || fail "title not escaped: $(grep -o '<title>.*</title>' amp.html)"
  grep -qF 'data-name="a&lt;b&gt;&amp;&quot;c.txt"' amp.html && pass || fail "data name not escaped"

  check "default names" 0 "trajectory.html: 2141 positions, one per step" -- bash -c "cd gyration && '$view'"
  # Only a last line equal to the one before is the repeat.
  printf '1 2 3\n1 2 3\n' > twice.txt
  check "one position twice" 0 "twice.html: 1 position, one per step" -- "$view" twice.txt -o twice.html
  printf '1 2 3\n1 2 3\n1 2 4\n' > norepeat.txt
  check "no repeat at the end" 0 "norepeat.html: 3 positions" -- "$view" norepeat.txt -o norepeat.html
  [[ -s gyration/trajectory.html ]] || fail "trajectory.html missing"
  printf 'nan nan nan\n1 inf 2\n' > allnan.txt
  check "no finite position" 1 "allnan.txt: no position with three finite coordinates" -- "$view" allnan.txt
  check "missing file" 1 "missing.txt: no such file" -- "$view" missing.txt
  : > empty.txt
  check "empty file" 1 "empty.txt: the file is empty" -- "$view" empty.txt
  printf '1 2 3\n4 5\n' > short.txt
  check "two columns" 1 "not a trajectory file (line 2: expected three numbers)" -- "$view" short.txt
  printf '1 2 3\n1,5 2 3\n' > comma.txt
  check "not a number" 1 "line 2: not a number: 1,5" -- "$view" comma.txt
  printf '\n\n' > blank.txt
  check "blank lines" 1 "line 1: expected three numbers" -- "$view" blank.txt
  printf '1 2 3\n\n4 5 6\n' > gap.txt
  check "blank line within" 1 "line 2: expected three numbers" -- "$view" gap.txt
  mkdir adir
  check "a folder" 1 "adir: not a readable file" -- "$view" adir
  check "output folder missing" 1 "view-trajectory: cannot write nodir/x.html: No such file or directory" -- "$view" odd.txt -o nodir/x.html
  [[ ! -e nodir ]] || fail "a folder was made for the output"
  check "output is a folder" 1 "cannot write adir: it is a folder" -- "$view" odd.txt -o adir
  check "not written for a bad file" 1 "not a trajectory file" -- "$view" short.txt -o new.html
  [[ ! -e new.html ]] || fail "an empty new.html was left behind"
  check "unknown option" 2 "unknown option -x" -- "$view" -x
  check "two files" 2 "more than one trajectory file" -- "$view" odd.txt short.txt
  check "-o without name" 2 "-o needs a file name" -- "$view" odd.txt -o
  check "help" 0 "Usage: view-trajectory" -- "$view" --help
  # Standard output is checked: its line, or the help, to a full device.
  check "line to a full device" 1 "view-trajectory: write error: No space left on device" -- bash -c "'$view' odd.txt -o full.html > /dev/full"
  check "help to a full device" 1 "view-trajectory: write error: No space left on device" -- bash -c "'$view' --help > /dev/full"
  check "no three.js" 3 "apt-get install libjs-three" -- env THREEJS_DIR=/nonexistent "$view" odd.txt
  check "no OrbitControls" 3 "apt-get install libjs-three" -- \
    bash -c "mkdir lib && cp '$three/three.min.js' lib/ && THREEJS_DIR=lib '$view' odd.txt"

  tally
  exit
fi

# Big: a run past the limits of the tools and the page, through both tools
# and the page with no data.  The limits a run of 1.05*10^7 positions (half
# a gigabyte) meets, a page's data element of 16 MiB and 60,000 segments
# drawn, are set a hundred times smaller, and a file a hundred times
# smaller meets them alike; VIEW_TEST_BIG=10500000 runs the real size
# against the real limits.  (The file is made in seconds in the shape of
# pole's file: pole itself takes minutes for 10^7 steps.)
if [[ $mode == big ]]; then
  n=${VIEW_TEST_BIG:-105000}
  segments=60000
  if ((n < 10000000)); then
    export VIEW_TRAJECTORY_PART=$(((16 << 20) / 100))
    segments=600
  fi
  # A turn every 5250 positions: at a pixel's tolerance the path needs more
  # segments than the limit, which it is then drawn within.
  node "$src/tests/viewer/helix.js" $n big.txt $((n / 5250)) || { fail "no big file"; tally; exit; }
  last=$(tail -n 1 big.txt)
  # The page holds the file as it stands, in parts no browser string is too
  # short for, each ending at a line end.
  check "big page" 0 "big.html: $n positions, one per step" -- "$view" big.txt -o big.html
  parts=$(grep -c '^<script type="text/plain" class="trajectory-more">' big.html)
  data=$(LC_ALL=C awk '/^<script type="text\/plain" (id="trajectory"|class="trajectory-more")/ { on = 1; sub(/^[^>]*>/, "") }
    on && /^<\/script>/ { on = 0; next }
    on { bytes += length($0) + 1; lines++; tail = $0 }
    END { print bytes, lines, tail }' big.html)
  if ((parts < 10)) || [[ $data != "$(wc -c < big.txt) $((n + 1)) $last" ]]; then
    fail "big page: $parts parts, data \"$data\" for $(wc -c < big.txt) bytes, $((n + 1)) lines, last \"$last\""
  else
    pass
  fi
  check "big page to a full disk" 1 "view-trajectory: cannot write /dev/full: No space left on device" -- "$view" big.txt -o /dev/full
  rm -f big.html
  if command -v gnuplot > /dev/null 2>&1; then
    check "big picture" 0 "big.png: $n positions, one per step" -- "$src/tools/plot-trajectory" big.txt -o big.png
    [[ $(head -c 8 big.png | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] && pass || fail "big.png is not a PNG"
  fi
  ls -a | grep -q '\.part$' && fail "a part of an output was left behind: $(ls -a | grep '\.part$')"
  if [[ -x /usr/bin/chromium && -x /usr/bin/chromedriver ]] && /usr/bin/python3 -c 'import selenium, PIL' 2> /dev/null; then
    if [[ -n $build && -r $build/pole-viewer.html ]]; then cp "$build/pole-viewer.html" .; else node "$src/tools/viewer/page.js" pole-viewer.html; fi
    /usr/bin/python3 "$src/tests/view_browser.py" "$tmp" --big big.txt "$segments" && pass || fail "the big run in the browser (view_browser.py)"
    [[ -n ${VIEW_TEST_KEEP:-} ]] && mkdir -p "$VIEW_TEST_KEEP" && cp ./*.png "$VIEW_TEST_KEEP/"
  else
    echo "chromium, chromedriver or python3-selenium missing: the big run in the browser is not checked"
  fi
  tally
  exit
fi

# Browser: the pages of the examples, of a fast particle, of extents from
# 1e-320 to 1e300, of a run that blew up, of a big file, and the page with
# no data, in Chromium driven by Selenium (view_browser.py).
source "$src/tests/browser_present.sh"
browser_present || exit 77

page() {  # page NAME FILE: the page NAME.html of FILE
  "$view" "$2" -o "$1.html" > /dev/null || fail "$1: no page"
}
for ex in gyration exb-drift point-orbit inverse-square; do
  mkdir "$ex" && (cd "$ex" && "$pole" < "$src/examples/$ex.txt" > /dev/null)
  page "$ex" "$ex/Zapis.txt"
done
# A fast particle: a path a million wide from a step of a thousand.
mkdir fast && (cd fast && printf '1\n1000 0 0\n0 0 0.01\n0 0 0\n0 0 0\n1000\n1\n' | "$pole" > /dev/null)
page fast fast/Zapis.txt
# The E×B drift with half the step, and with 0.03 (a step the first's does
# not divide): the reference runs.
mkdir half && (cd half && sed '$s/.*/0.05/' "$src/examples/exb-drift.txt" | "$pole" > /dev/null)
cp half/Zapis.txt exb-half.txt
mkdir third && (cd third && sed '$s/.*/0.03/' "$src/examples/exb-drift.txt" | "$pole" > /dev/null)
cp third/Zapis.txt exb-third.txt
# A helix scaled to the ends of the double range, offset far from its size,
# and a run that grows without bound and stops being finite.
helix() {  # helix SCALE OFFSET
  LC_ALL=C awk -v s="$1" -v o="$2" 'BEGIN { for (i = 0; i < 400; i++)
    printf "%.17g %.17g %.17g\n", o + s * cos(i / 40), s * sin(i / 40), s * i / 400 }'
}
helix 1e-300 0 > tiny.txt; page tiny tiny.txt
helix 1e300 0 > huge.txt; page huge huge.txt
helix 1e-18 0 > atto.txt; page atto atto.txt
helix 1e-3 1e6 > offset.txt; page offset offset.txt
# Subnormal: a few hundred of the least steps of the double.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 200; i++) printf "%de-323 %de-323 0\n", 300 + int(100 * cos(i / 30)), 300 + int(100 * sin(i / 30)) }' > subnormal.txt
page subnormal subnormal.txt
LC_ALL=C awk 'BEGIN { r = 1; for (i = 0; i < 300; i++) { printf "%.17g %.17g %.17g\n", r * cos(i / 10), r * sin(i / 10), 0; r *= 1.02 }
  print "1e308 -1e308 0"; print "inf -inf nan"; print "nan nan nan"; print "nan nan nan" }' > blown.txt
page blown blown.txt
# A gap in the middle: the line breaks there.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 300; i++) if (i >= 140 && i < 150) print "nan nan nan"; else printf "%g %g 0\n", cos(i / 50), sin(i / 50) }' > gap.txt
page gap gap.txt
# A helix of 250000 positions: the path through a subset.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 250000; i++) printf "%.6g %.6g %.6g\n", cos(i / 500), sin(i / 500), i / 50000 }' > big.txt
page big big.txt
printf 'nan nan nan\n1 inf 2\n' > allnan.txt
printf '1 2 3\n4 5\n' > short.txt
: > empty.txt
if [[ -n $build && -r $build/pole-viewer.html ]]; then
  cp "$build/pole-viewer.html" .
else
  node "$src/tools/viewer/page.js" pole-viewer.html || fail "no pole-viewer.html"
fi
# A page of its own that holds a view beside its own controls, made by
# page.js as another page would be.
cat > host.html <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>a page that holds a view</title>
<!--inline viewer.css-->
</head>
<body style="margin: 0">
<p style="margin: 4px"><label>Note <input id="own" type="text"></label> <button type="button" id="ownbutton" data-t="runIt">Run</button></p>
<div id="view" style="height: 560px"></div>
<!--inline viewer-->
<script>
PoleTexts.add({ en: { runIt: "Run" }, ru: { runIt: "Запустить" } });
var view = PoleViewer.create(document.getElementById("view"), { lang: "en" });
view.on("language", function (lang) { PoleTexts.apply(document.querySelector("p"), lang); });
</script>
</body></html>
HTML
node "$src/tools/viewer/page.js" host-page.html "$three" "$tmp/host.html" || fail "no host-page.html"
# The pages, the plane of each planar one (the axis of least extent nil),
# and what the page must say.
{
  echo "{"
  first=1
  for p in gyration exb-drift point-orbit inverse-square fast tiny huge atto offset subnormal blown gap big; do
    case $p in
      gyration | exb-drift | point-orbit | inverse-square | fast) f=$p/Zapis.txt ;;
      *) f=$p.txt ;;
    esac
    plane=$(LC_ALL=C awk '$1 + 0 == $1 + 0 && $0 !~ /nan|inf/ {
        for (a = 1; a <= 3; a++) { v = $a + 0; if (!(a in lo) || v < lo[a]) lo[a] = v; if (!(a in hi) || v > hi[a]) hi[a] = v } }
      END { m = 0; for (a = 1; a <= 3; a++) if (hi[a] - lo[a] > m) m = hi[a] - lo[a]
        for (a = 1; a <= 3; a++) if (hi[a] - lo[a] <= 1e-3 * m) flat = a
        print flat == 1 ? "yz" : flat == 2 ? "xz" : flat == 3 ? "xy" : "" }' "$f")
    note=""
    # The finite part of the blown-up run ends at 1e308: the spiral before
    # it is a dot, and the colours of its ends are not to be seen.
    ends=true
    [[ $p == blown ]] && note="The run is not finite from step 302 of 303 on" && ends=false
    [[ $p == gap ]] && note="10 positions are not finite: the path breaks there."
    [[ $p == big ]] && note="The path is drawn through"
    ((first)) || echo ","
    first=0
    printf '"%s": {"plane": "%s", "note": "%s", "ends": %s}' "$p" "$plane" "$note" "$ends"
  done
  echo "}"
} > pages.json

/usr/bin/python3 "$src/tests/view_browser.py" "$tmp" && pass || fail "the pages in the browser (view_browser.py)"
# The screenshots, for a person to look at: VIEW_TEST_KEEP=DIR keeps them.
if [[ -n ${VIEW_TEST_KEEP:-} ]]; then mkdir -p "$VIEW_TEST_KEEP" && cp ./*.png "$VIEW_TEST_KEEP/"; fi
tally
