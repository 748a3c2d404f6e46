#!/usr/bin/env bash
# piecetool's synopsis and exit table have one home, the code (text/usage.cpp), from which
# --help prints them: the README's synopsis and docs/piecetool.md's synopsis and exit
# table must say the same, line for line.
#   usage_docs_test.sh PIECETOOL SOURCE_TREE
set -u
tool=$1 tree=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"

run_tool "$tool" --help
check "--help: exit 0" [ "$status" -eq 0 ]
# The synopsis: from "Usage: " to the first blank line, each line without its lead.
synopsis=$(sed -n '/^Usage: /,/^$/p' <<<"$out" | sed '/^$/d; s/^Usage: //; s/^       //')
# The exit table: "  N  meaning", the meaning's further lines indented by five.
exits=$(sed -n '/^Exit status:$/,$p' <<<"$out" | tail -n +2 |
  awk '/^  [0-9]  / { if (row != "") print row; row = substr($0, 3); sub(/  /, " ", row); next }
       /^     / { sub(/^     /, ""); row = row " " $0 } END { if (row != "") print row }')
check "--help has a synopsis" [ "$(wc -l <<<"$synopsis")" -ge 4 ]
check "--help has an exit table" [ "$(wc -l <<<"$exits")" -eq 4 ]

# The first indented block after a heading, its lines without their indent.
block_after() {  # block_after FILE HEADING-REGEX
  awk -v heading="$2" '$0 ~ heading { found = 1; next }
       found && /^    / { inside = 1; sub(/^    /, ""); print; next }
       inside { exit }' "$1"
}
readme=$(block_after "$tree/README.md" '^## piecetool$')
manual=$(block_after "$tree/docs/piecetool.md" '^# piecetool$')
check "README: the synopsis is --help's" [ "$readme" == "$synopsis" ]
check "docs/piecetool.md: the synopsis is --help's" [ "$manual" == "$synopsis" ]
if [ "$readme" != "$synopsis" ] || [ "$manual" != "$synopsis" ]; then
  diff <(echo "$synopsis") <(echo "$readme") >&2
  diff <(echo "$synopsis") <(echo "$manual") >&2
fi

# docs/piecetool.md's table: "| N | meaning |" rows, as "N meaning".
table=$(grep -E '^\| [0-9] \| ' "$tree/docs/piecetool.md" | sed -E 's/^\| ([0-9]) \| (.*) \|$/\1 \2/')
check "docs/piecetool.md: the exit table is --help's" [ "$table" == "$exits" ]
[ "$table" == "$exits" ] || diff <(echo "$exits") <(echo "$table") >&2
finish_checks
