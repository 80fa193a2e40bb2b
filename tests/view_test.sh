#!/usr/bin/env bash
# The HTML viewer: the positions in the page, its error messages and exit
# codes ("data"), and the page as headless Chromium opens it from file://
# ("browser"): it renders without a console error, the path's colours and
# the axes are in the screenshot, the labels and the legend are shown.
#   view_test.sh data|browser POLE_BINARY SOURCE_DIR [BUILD_DIR]
set -uo pipefail
mode=$1
pole=$(readlink -f "$2")
src=$(readlink -f "$3")
build=${4:+$(readlink -f "$4")}
view=$src/tools/view-trajectory
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fails=0
passes=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
pass() { passes=$((passes + 1)); }

three=${THREEJS_DIR:-/usr/share/javascript/three}
if [[ ! -r $three/three.min.js ]]; then
  echo "three.js is not installed (Debian: libjs-three): viewer test skipped"
  exit 77
fi

check() {  # check NAME EXPECTED_STATUS EXPECTED_OUTPUT_PART -- command...
  local name=$1 want=$2 part=$3
  shift 4
  "$@" > out.txt 2> err.txt
  local got=$?
  if [[ $got -ne $want ]] || ! grep -qF -- "$part" err.txt out.txt; then
    fail "$name: status $got (want $want), output:"; cat out.txt err.txt
  else
    pass
  fi
}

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
  check "no three.js" 3 "apt-get install libjs-three" -- env THREEJS_DIR=/nonexistent "$view" odd.txt
  check "no OrbitControls" 3 "apt-get install libjs-three" -- \
    bash -c "mkdir lib && cp '$three/three.min.js' lib/ && THREEJS_DIR=lib '$view' odd.txt"

  echo "$passes passed, $fails failed"
  ((fails == 0))
  exit
fi

# Browser: the examples, a file above the size where the path is thinned
# out, and a browser without WebGL.
for tool in chromium convert; do
  if ! command -v $tool > /dev/null 2>&1; then
    echo "$tool is not installed (Debian: chromium, imagemagick): browser test skipped"
    exit 77
  fi
done
browse() {  # browse NAME URL_FRAGMENT ARGS... : runs Chromium, log in NAME.log
  local name=$1 frag=$2
  shift 2
  mkdir -p "profile-$name"
  timeout 300 chromium --headless --no-sandbox --disable-gpu --enable-unsafe-swiftshader \
    --disable-quic --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --user-data-dir="$tmp/profile-$name" --enable-logging=stderr --v=0 \
    --window-size=1200,800 --hide-scrollbars --virtual-time-budget=8000 "$@" \
    "file://$tmp/$name.html$frag" 2> "$name.log"
}
# Console messages of the page; the software renderer's own driver notes
# ("[.WebGL-...] GL Driver Message") are the browser's, not the page's.
console_of() { grep -F ':CONSOLE' "$1" | grep -vF '"[.WebGL-' ; }

examples=(gyration exb-drift point-orbit inverse-square)
for ex in "${examples[@]}"; do
  mkdir "$ex" && (cd "$ex" && "$pole" < "$src/examples/$ex.txt" > /dev/null)
  "$view" "$ex/Zapis.txt" -o "$ex.html" > /dev/null || fail "$ex: no page"
done
# A helix of 250000 positions.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 250000; i++) printf "%.6g %.6g %.6g\n", cos(i / 500), sin(i / 500), i / 50000 }' > big.txt
"$view" big.txt -o big.html > /dev/null || fail "big: no page"
cp gyration.html nogl.html

# Two browsers at a time: each spends most of its time waiting.
run_one() {
  local name=$1
  case $name in
    nogl) browse nogl "" --disable-webgl --dump-dom > nogl.dom ;;
    *) browse "$name" "#view=3d&at=0.5" --dump-dom --screenshot="$tmp/$name.png" > "$name.dom" ;;
  esac
}
names=("${examples[@]}" big nogl)
for ((i = 0; i < ${#names[@]}; i += 2)); do
  run_one "${names[i]}" &
  ((i + 1 < ${#names[@]})) && run_one "${names[i + 1]}" &
  wait
done

# Pixels of the screenshot within the canvas, within 24 of a colour in
# each channel.
near() {  # near PNG "X Y W H" #RRGGBB
  local x y w h
  read -r x y w h <<< "$2"
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -format %c histogram:info:- |
    awk -v c="$3" 'function h(s) { return index("0123456789abcdef", tolower(s)) - 1 }
      function v(s, i) { return 16 * h(substr(s, i, 1)) + h(substr(s, i + 1, 1)) }
      function abs(a) { return a < 0 ? -a : a }
      BEGIN { r = v(c, 2); g = v(c, 4); b = v(c, 6) }
      match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/) { s = substr($0, RSTART, 7)
        if (abs(v(s, 2) - r) <= 24 && abs(v(s, 4) - g) <= 24 && abs(v(s, 6) - b) <= 24) n += $1 + 0 }
      END { print n + 0 }'
}
attr_of() { grep -o "$1=\"[^\"]*\"" "$2" | head -1 | cut -d'"' -f2; }
shown() {  # shown DOM TEXT CLASS: a label with that text that is not hidden
  grep -oE "<div class=\"lab $3\"[^>]*>$2</div>" "$1" | grep -qv 'display: none'
}

for name in "${examples[@]}" big; do
  dom=$name.dom
  status=$(attr_of data-status "$dom")
  if [[ $status != rendered ]]; then
    fail "$name: page status '$status'"; console_of "$name.log"; continue
  fi
  errors=$(console_of "$name.log")
  [[ -z $errors ]] && pass || fail "$name: console: $errors"
  # Steps: every line of big.txt; an example's last line repeats the one before.
  if [[ $name == big ]]; then lines=$(wc -l < big.txt); else lines=$(($(wc -l < "$name/Zapis.txt") - 1)); fi
  # The legend: the colour bar from the first step to the last.
  if grep -qF -- "— step 1</div>" "$dom" && grep -qF -- "— step $lines</div>" "$dom"; then pass
  else fail "$name: the colour bar is not labelled from step 1 to step $lines"; fi
  # Labels on the view: the axis names, start and end.
  for l in "X axis" "Y axis" "Z axis" "start mark" "end mark"; do
    shown "$dom" "${l% *}" "${l#* }" && pass || fail "$name: label '${l% *}' not shown"
  done
  # The screenshot: the path's colours near both ends, and the axes.
  canvas=$(attr_of data-canvas "$dom")
  read -r c0 c1 <<< "$(attr_of data-path-colours "$dom")"
  if [[ ! -s $name.png ]]; then
    fail "$name: no screenshot"; continue
  fi
  for c in "$c0" "$c1" "#b8bac4"; do
    count=$(near "$name.png" "$canvas" "$c")
    ((count >= 15)) && pass || fail "$name: $count pixels of $c in the view ($canvas)"
  done
done
note=$(grep -o '<p id="note">[^<]*' big.dom | cut -d'>' -f2)
[[ $note == *"drawn through 200000 of the 250000 positions"* ]] && pass || fail "big: note '$note'"
# A browser without WebGL: the page says so, on the page and in its status.
status=$(attr_of data-status nogl.dom)
if [[ $status == error* ]] && grep -q '<div id="error" style="display: block;">The view could not be shown' nogl.dom; then pass
else fail "no WebGL: status '$status'"; fi

echo "$passes passed, $fails failed"
((fails == 0))
