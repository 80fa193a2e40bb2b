# Sourced by the test scripts: what the program prints, read from
# tests/texts.txt (the same file the C++ tests read).
#   "${texts[vremya]}"                          "Введите время: " and a line end
#   fill "${texts[oshibka_chteniya]}" what время  the message with {what} filled
declare -gA texts=()
while IFS= read -r _texts_line; do
  [[ -z $_texts_line || $_texts_line == '#'* || $_texts_line != *' = '* ]] && continue
  # The only escape in the file is \n.
  _texts_value=${_texts_line#* = }
  texts[${_texts_line%% = *}]=${_texts_value//\\n/$'\n'}
done < "$(dirname "${BASH_SOURCE[0]}")/texts.txt"
unset _texts_line _texts_value

# fill TEXT [NAME VALUE]...: TEXT with each {NAME} replaced by its VALUE.
fill() {
  local t=$1
  shift
  while (($# >= 2)); do
    t=${t//"{$1}"/"$2"}
    shift 2
  done
  printf '%s' "$t"
}
