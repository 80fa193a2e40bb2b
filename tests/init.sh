# Sourced by the shell tests: the frame they share, as coreutils' init.sh
# is for its tests.  A test says what it lacks and leaves (skip_, status
# 77, which ctest reports as a skip), works in a scratch folder of its own
# (scratch_), counts its checks (check, pass, fail) and ends with one line
# and its status (tally).
#
#   source "$src/tests/init.sh"
#   command -v gnuplot > /dev/null || skip_ "gnuplot is not installed (Debian: gnuplot-nox): plot test skipped"
#   scratch_ && cd "$tmp"                        # removed at the end
#   check "help" 0 "Usage:" -- "$plot" --help    # status 0, "Usage:" in the output
#   [[ -s a.png ]] && pass || fail "a.png missing"
#   tally                                        # "12 passed, 0 failed"; false if any failed
#
# A test that has more to clean up at the end defines cleanup_ before it
# calls scratch_; KEEP_SCRATCH=1 leaves the scratch folder behind.

passes=0
fails=0

# skip_ MESSAGE: says why the test cannot run here, and leaves with 77.
skip_() {
  echo "$*"
  exit 77
}

# scratch_: tmp names a new folder, removed (after cleanup_, where there is
# one) when the test ends.
scratch_() {
  tmp=$(mktemp -d) || { echo "FAIL no scratch folder"; exit 1; }
  trap _init_end EXIT
}
_init_end() {
  if declare -F cleanup_ > /dev/null; then cleanup_; fi
  [[ -n ${KEEP_SCRATCH:-} ]] || rm -rf "$tmp"
}

pass() { passes=$((passes + 1)); }
# fail MESSAGE: one line "FAIL MESSAGE", counted.
fail() {
  echo "FAIL $*"
  fails=$((fails + 1))
}

# check NAME EXPECTED_STATUS EXPECTED_OUTPUT_PART -- command...: the command's
# status, and the part somewhere in its standard error or output (left in
# err.txt and out.txt of the working folder).
check() {
  local name=$1 want=$2 part=$3
  shift 4
  "$@" > out.txt 2> err.txt
  local got=$?
  if [[ $got -ne $want ]] || ! grep -qF -- "$part" err.txt out.txt; then
    fail "$name: status $got (want $want), output:"
    cat out.txt err.txt
  else
    pass
  fi
}

# tally: the closing line; true when no check failed.
tally() {
  echo "$passes passed, $fails failed"
  ((fails == 0))
}
