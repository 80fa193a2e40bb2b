#!/usr/bin/env bash
# The plot script on one example, and its error messages and exit codes.
#   plot_test.sh POLE_BINARY SOURCE_DIR
set -uo pipefail
pole=$1
src=$2
plot=$src/tools/plot-trajectory
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fails=0
passes=0
if ! command -v gnuplot > /dev/null 2>&1; then
  echo "gnuplot is not installed (Debian: gnuplot-nox): plot test skipped"
  exit 77
fi

check() {  # check NAME EXPECTED_STATUS EXPECTED_STDERR_PART -- command...
  local name=$1 want=$2 part=$3
  shift 4
  "$@" > out.txt 2> err.txt
  local got=$?
  if [[ $got -ne $want ]] || ! grep -qF -- "$part" err.txt out.txt; then
    echo "FAIL $name: status $got (want $want), output:"; cat out.txt err.txt
    fails=$((fails + 1))
  else
    passes=$((passes + 1))
  fi
}

"$pole" < "$src/examples/exb-drift.txt" > /dev/null
check "draws an example" 0 "picture.png: 1432 points" -- "$plot" -o picture.png
if [[ $(head -c 8 picture.png | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
  echo "FAIL picture.png is not a PNG"; fails=$((fails + 1))
elif (($(wc -c < picture.png) < 20000)); then
  echo "FAIL picture.png is only $(wc -c < picture.png) bytes"; fails=$((fails + 1))
else
  passes=$((passes + 1))
fi
check "default output name" 0 "trajectory.png: 1432 points" -- "$plot" Zapis.txt
[[ -s trajectory.png ]] || { echo "FAIL trajectory.png missing"; fails=$((fails + 1)); }

printf '1 nan 3\ninf 2 3\n4 5 6\n' > special.txt
check "non-finite points left out" 0 "3 points (2 not finite, left out)" -- "$plot" special.txt -o s.png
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
check "help" 0 "Usage: plot-trajectory" -- "$plot" --help
check "no gnuplot" 3 "apt-get install gnuplot-nox" -- env PATH=/nonexistent /bin/bash "$plot" Zapis.txt

echo "$passes passed, $fails failed"
((fails == 0))
