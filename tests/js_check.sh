#!/usr/bin/env bash
# Every JavaScript file of the project (tools/, src/web/, tests/, bench/,
# and the node scripts in tools/ without the .js ending) parses with
# node --check, and declares its names with const and let only: a var
# declaration fails, named with its file and line.
#   js_check.sh SOURCE_DIR
set -uo pipefail
src=$(readlink -f "$1")
source "$src/tests/init.sh"
command -v node > /dev/null 2>&1 || skip_ "node is not installed (Debian: nodejs): JavaScript check skipped"

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find "$src/tools" "$src/src/web" "$src/tests" "$src/bench" -type f -name '*.js' -print0 | sort -z)
for f in "$src"/tools/*; do
  [[ -f $f && $f != *.js && $(head -n 1 "$f") == '#!/usr/bin/env node' ]] && files+=("$f")
done
((${#files[@]} >= 20)) && pass || fail "only ${#files[@]} JavaScript files found under $src"

for f in "${files[@]}"; do
  name=${f#"$src"/}
  if out=$(node --check "$f" 2>&1); then
    pass
  else
    fail "$name does not parse:"
    echo "$out"
  fi
  # var followed by a name, not part of a longer word or a member (.var);
  # lines that are comments are passed over.
  vars=$(grep -nE '(^|[^.[:alnum:]_$])var[[:space:]]+[[:alpha:]_$[{]' "$f" | grep -vE '^[0-9]+:[[:space:]]*(//|/?\*)')
  if [[ -z $vars ]]; then
    pass
  else
    fail "$name declares with var:"
    echo "$vars"
  fi
done
tally
