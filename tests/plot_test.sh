#!/usr/bin/env bash
# The plot script on one example, and its error messages and exit codes.
#   plot_test.sh POLE_BINARY SOURCE_DIR
set -uo pipefail
pole=$1
src=$2
plot=$src/tools/plot-trajectory
source "$src/tests/init.sh"
command -v gnuplot > /dev/null 2>&1 || skip_ "gnuplot is not installed (Debian: gnuplot-nox): plot test skipped"
scratch_
cd "$tmp"

"$pole" < "$src/examples/exb-drift.txt" > /dev/null
# 1431 steps, so 1432 lines: the last position stands twice and counts once.
check "draws an example" 0 "picture.png: 1431 positions, one per step — planar motion, Z = 0" -- "$plot" -o picture.png
if [[ $(head -c 8 picture.png | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
  fail "picture.png is not a PNG"
elif (($(wc -c < picture.png) < 20000)); then
  fail "picture.png is only $(wc -c < picture.png) bytes"
else
  pass
fi
check "default output name" 0 "trajectory.png: 1431 positions, one per step" -- "$plot" Zapis.txt
[[ -s trajectory.png ]] && pass || fail "trajectory.png missing"

printf '1 nan 3\ninf 2 3\n4 5 6\n' > special.txt
check "non-finite points left out" 0 "s.png: 3 positions (2 not finite, left out)" -- "$plot" special.txt -o s.png

# The count and the shape of the motion, as the printed line tells them.
exact() {  # exact NAME EXPECTED_STDOUT -- command...: status 0, that line alone
  local name=$1 want=$2
  shift 3
  "$@" > out.txt 2> err.txt
  local got=$?
  if [[ $got -ne 0 || $(< out.txt) != "$want" || -s err.txt ]]; then
    fail "$name: status $got, want \"$want\", output:"; cat out.txt err.txt
  else
    pass
  fi
}
printf '1 2 3\n' > one.txt
exact "one position" "p.png: 1 position — the particle stays at one point" -- "$plot" one.txt -o p.png
printf '1 2 3\n1 2 3\n' > onestep.txt
exact "one step, end repeated" "p.png: 1 position, one per step — the particle stays at one point" -- "$plot" onestep.txt -o p.png
printf '0 0 0\n1 0 1\n0 1 2\n' > helix.txt
exact "motion in three dimensions" "p.png: 3 positions" -- "$plot" helix.txt -o p.png
printf '0 0 0\n1 0 0.001\n0 1 0\n' > thin.txt
exact "a thousandth is flat" "p.png: 3 positions — planar motion, Z ≈ 0.0005" -- "$plot" thin.txt -o p.png
printf '0 0 0\n1 0 0.0011\n0 1 0\n' > thick.txt
exact "more than a thousandth is not" "p.png: 3 positions" -- "$plot" thick.txt -o p.png
printf '4 0 0\n4 1 1\n4 2 0\n4 2 0\n' > yz.txt
exact "planar along X" "p.png: 3 positions, one per step — planar motion, X = 4" -- "$plot" yz.txt -o p.png
printf '0 0 7\n1 0 7\n3 0 7\n' > line.txt
exact "a straight line" "p.png: 3 positions — motion along a straight line" -- "$plot" line.txt -o p.png
exact "smallest size" "p.png: 3 positions" -- "$plot" helix.txt -o p.png -s 640x480
# What an editor adds is accepted; a run that blew up is drawn up to its
# last finite position, and the line says where it stopped.
printf '\xef\xbb\xbf0 0 0\r\n1 0 1\r\n0 1 2\r\n\r\n\n' > edited.txt
exact "BOM, CRLF, blank lines" "p.png: 3 positions" -- "$plot" edited.txt -o p.png
printf '0 0 0\n1 0 1\n0 1 2\n5 5 5\ninf nan 0\nnan nan nan\nnan nan nan\n' > blown.txt
exact "a run that blew up" "p.png: 6 positions, one per step (2 not finite, left out) — not finite from position 5 on" -- "$plot" blown.txt -o p.png
# Nothing is cut off at the picture's edges, and no panel runs into the
# title: a helix tall for its width whose lowest Z is 1e-7 (numbers that
# once came out as 5.0000000 over the Z, and a 3D view out of its panel),
# one at 10^6 from the origin (long numbers), and one of 1e-300.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 400; i++) printf "%.17g %.17g %.17g\n", cos(i / 40), sin(i / 40), 1e-7 + 5 * i / 400 }' > tall.txt
LC_ALL=C awk 'BEGIN { for (i = 0; i < 400; i++) printf "%.17g %.17g %.17g\n", 1e6 + 1e-3 * cos(i / 40), 1e-3 * sin(i / 40), 1e-3 * i / 400 }' > far.txt
LC_ALL=C awk 'BEGIN { for (i = 0; i < 400; i++) printf "%.17g %.17g %.17g\n", 1e-300 * cos(i / 40), 1e-300 * sin(i / 40), 1e-300 * i / 400 }' > tiny.txt
if /usr/bin/python3 -c 'import PIL' 2> /dev/null; then
  for f in tall far tiny; do
    exact "$f picture" "$f.png: 400 positions" -- "$plot" $f.txt -o $f.png
    # The outermost three pixels all round are white; the curve's blue is
    # nowhere in the title's band (the top 40 rows, less the title's text).
    problem=$(/usr/bin/python3 - "$f.png" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()
edge = [(x, y) for x in range(w) for y in (0, 1, 2, h - 3, h - 2, h - 1)] + [(x, y) for x in (0, 1, 2, w - 3, w - 2, w - 1) for y in range(h)]
dark = [p for p in edge if sum(px[p]) < 600]
blue = [(x, y) for x in range(w) for y in range(40) if abs(px[x, y][0] - 0x1f) < 40 and abs(px[x, y][1] - 0x4e) < 40 and abs(px[x, y][2] - 0x9c) < 40]
print("%d marks on the edges (%s), %d of the curve in the title's band" % (len(dark), dark[:3], len(blue)) if dark or blue else "")
PY
)
    [[ -z $problem ]] && pass || fail "$f picture: $problem"
  done
fi

# The output is never the input, by any name.
cp helix.txt same.txt && ln -s same.txt link.txt
for out in same.txt ./same.txt link.txt "$tmp/same.txt"; do
  check "-o $out is the input" 2 "is the trajectory file same.txt itself" -- "$plot" same.txt -o "$out"
  cmp -s same.txt helix.txt && pass || fail "-o $out: the input was changed"
done
printf '1 2 \033[31m\n' > escape.txt
check "bad field quoted" 1 'line 1: not a number: \x1b[31m)' -- "$plot" escape.txt
printf 'nan nan nan\n' > allnan.txt
check "no finite point" 1 "no point with three finite coordinates" -- "$plot" allnan.txt
check "missing file" 1 "missing.txt: no such file" -- "$plot" missing.txt
: > empty.txt
check "empty file" 1 "empty.txt: the file is empty" -- "$plot" empty.txt
printf '1 2 3\n4 5\n' > short.txt
check "two columns" 1 "not a trajectory file (line 2: expected three numbers)" -- "$plot" short.txt
printf '1 2 3\n1,5 2 3\n' > comma.txt
check "not a number" 1 "line 2: not a number: 1,5" -- "$plot" comma.txt
mkdir adir
check "a folder" 1 "adir: not a readable file" -- "$plot" adir
check "unknown option" 2 "unknown option -x" -- "$plot" -x
check "bad size" 2 "-s takes WIDTHxHEIGHT" -- "$plot" -s big
for s in 10x10 639x480 640x479 8001x600; do
  check "size $s refused" 2 "-s $s: the picture must be from 640x480 to 8000x8000 pixels" -- "$plot" -s $s
done
check "output folder missing" 1 "plot-trajectory: cannot write $tmp/none/a.png: No such file or directory" -- "$plot" -o "$tmp/none/a.png"
[[ $(wc -l < err.txt) -eq 1 ]] && pass || { fail "output folder missing: more than one line"; cat err.txt; }
check "output is a folder" 1 "cannot write adir: it is a folder" -- "$plot" -o adir
check "empty output name" 2 "-o needs a file name" -- "$plot" -o ""
check "help" 0 "Usage: plot-trajectory" -- "$plot" --help
check "line to a full device" 1 "No space left on device" -- bash -c "'$plot' Zapis.txt -o full.png > /dev/full"
check "help to a full device" 1 "No space left on device" -- bash -c "'$plot' --help > /dev/full"
check "no gnuplot" 3 "apt-get install gnuplot-nox" -- env PATH=/nonexistent /bin/bash "$plot" Zapis.txt

tally
