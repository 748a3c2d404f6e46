#!/usr/bin/env bash
# The tools' floors: each file of piecetool includes only files of its own floor or of the
# floors below it, the PAR 2.0 library nothing of piecetool, and tools/common nothing of
# either; and no two files include each other, directly or around a longer loop.
#   floors_test.sh SOURCE_TREE
set -u
tools=$1/tools
passed=0 failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }

# piecetool's folders, lowest first; main.cpp is above them all.
floor_of() {  # floor_of PATH-UNDER-piecetool
  case $1 in
    text/*) echo 0 ;; platform/*) echo 1 ;; sets/*) echo 2 ;;
    outcome/* | proofs/*) echo 3 ;; commands/*) echo 4 ;; main.cpp) echo 5 ;; *) echo "" ;;
  esac
}
# What a file includes in quotes, one a line.
includes() { sed -n 's/^#include "\([^"]*\)".*/\1/p' "$1"; }

while IFS= read -r file; do
  own=${file#"$tools/piecetool/"}
  floor=$(floor_of "$own")
  [ -n "$floor" ] || { fail "piecetool/$own is in no floor"; continue; }
  while IFS= read -r included; do
    [ -n "$included" ] || continue
    other=$(floor_of "$included")
    [ -n "$other" ] || continue  # the library's, par2's, common's
    if ((other > floor)); then fail "piecetool/$own (floor $floor) includes $included (floor $other)"; fi
    case $own:$included in outcome/*:proofs/* | proofs/*:outcome/*) fail "piecetool/$own includes $included, a floor beside it" ;; esac
    passed=$((passed + 1))
  done < <(includes "$file")
done < <(find "$tools/piecetool" -name '*.h' -o -name '*.cpp')

for part in par2 common; do
  while IFS= read -r file; do
    while IFS= read -r included; do
      case $included in
        par2/*) [ "$part" == par2 ] || fail "${file#"$tools/"} includes $included" ;;
        common/* | fs/* | base/* | pieces/* | piecefile.h | import_patch.h) ;;
        *) fail "${file#"$tools/"} includes $included, which is neither its own nor below it" ;;
      esac
      passed=$((passed + 1))
    done < <(includes "$file")
  done < <(find "$tools/$part" -name '*.h' -o -name '*.cpp')
done

# No loop among the headers: a topological sort of "includer includes included" finds none.
edges=$(for file in $(find "$tools/piecetool" "$tools/par2" "$tools/common" -name '*.h'); do
  name=${file#"$tools/"}; name=${name#piecetool/}
  for included in $(includes "$file"); do echo "$name $included"; done
done)
if loop=$(tsort <<<"$edges" 2>&1 >/dev/null); then passed=$((passed + 1)); else fail "an include loop: $loop"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
