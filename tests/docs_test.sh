#!/usr/bin/env bash
# The facts that have one home: the result texts with every cause of each, and what a
# call leaves undone without a word, are kept in the header, include/piecefile.h, where
# the functions are declared; the README repeats both, and must say exactly the same.
#   bash tests/docs_test.sh SOURCE-DIRECTORY
set -u
top=$1
failed=0 passed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }

# Markdown and C comment spellings of one text made alike: no emphasis, no code quotes,
# no link targets, one blank between words.
plain() { sed -e 's/\*\*//g' -e 's/`//g' -e 's/\[\([^]]*\)\]([^)]*)/\1/g' -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//'; }

# The header's table: one line per result, "TEXT | MEANING".
header_results() {
  awk '/^ \* Result texts, and every cause of each/ {on = 1; next}
       /^ \* What a call leaves undone/ {on = 0}
       on && /^ \*   "/ {if (entry != "") print entry; sub(/^ \*   /, "")
                          if ($0 != "\"\"") {sub(/^"/, ""); sub(/"$/, "")}  # "" is the empty text, as the README writes it
                          entry = $0 " |"; next}
       on && /^ \*     / {sub(/^ \*     /, ""); entry = entry " " $0}
       END {if (entry != "") print entry}' "$top/include/piecefile.h" | plain
}
readme_results() {
  awk '/^\| Result \| Meaning \|/ {on = 1; getline; next}
       on && /^\|/ {line = $0; sub(/^\| /, "", line); sub(/ \|$/, "", line); sub(/ \| /, " | ", line); print line; next}
       on {exit}' "$top/README.md" | sed 's/^`\(.*\)` |/\1 |/' | plain
}

# The header's list of what is left undone: one line per item.
header_silent() {
  awk '/^ \* What a call leaves undone without a word/ {on = 1; next}
       on && /^ \*\// {on = 0}
       on && /^ \* - / {if (item != "") print item; sub(/^ \* - /, ""); item = $0; next}
       on && /^ \*   / {sub(/^ \*   /, ""); item = item " " $0}
       END {if (item != "") print item}' "$top/include/piecefile.h" | plain
}
readme_silent() {
  awk '/^What a call leaves undone without a word/ {on = 1; next}
       on && /^- / {if (item != "") print item; sub(/^- /, ""); item = $0; next}
       on && /^  / && item != "" {sub(/^  /, ""); item = item " " $0; next}
       on && item != "" && /^$/ {print item; exit}' "$top/README.md" | plain
}

compare() {  # compare WHAT HEADER README
  if [[ -z $2 ]]; then fail "$1: none found in the header"; return; fi
  if [[ $2 == "$3" ]]; then passed=$((passed + 1)); return; fi
  fail "$1: the README differs from the header"
  diff <(echo "$2") <(echo "$3") | sed 's/^/  /' >&2
}

compare "result texts" "$(header_results)" "$(readme_results)"
compare "what is left undone without a word" "$(header_silent)" "$(readme_silent)"
[[ $(header_results | wc -l) -eq 9 ]] && passed=$((passed + 1)) || fail "the header's table is not of the nine result texts"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
