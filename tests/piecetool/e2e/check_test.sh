#!/usr/bin/env bash
# piecetool check under Wine: a table of directories against the lines and the exit status
# it must give. Files are made from Linux, so names outside any code page are easy to have.
set -u
tool=$1 mark_leftover=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"

fail() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }
# make DIR NAME:SIZE...: files of zeros of the given sizes, sparse (2 GiB costs no disk)
make() {
  local dir=$work/$1; shift
  mkdir -p "$dir"
  local spec
  for spec in "$@"; do
    mkdir -p "$(dirname "$dir/${spec%:*}")"
    truncate -s "${spec##*:}" "$dir/${spec%:*}"
  done
}
# expect DIR STATUS LINE...: check DIR gives exactly these lines (in order) and this status;
# with $spell set, DIR is spelt through it (a function of the Windows path)
spell=win
expect() {
  local dir=$1 status=$2; shift 2
  wine "$tool" check "$($spell "$work/$dir")" >"$work/out.txt" 2>"$work/err.txt"
  local got=$?
  local expected
  expected=$(printf '%s\n' "$@")
  local output
  output=$(tr -d '\r' <"$work/out.txt")
  if [[ $got -eq $status && $output == "$expected" ]]; then
    passed=$((passed + 1))
  else
    fail "$dir: status $got (expected $status), output:"
    printf '  | %s\n' "$output" >&2
    echo "  expected:" >&2
    printf '  | %s\n' "$@" >&2
  fi
}

make complete movie.003001avi:100 movie.003002avi:100 movie.003003avi:50 notes.txt:7
expect complete 0 "movie.avi  3 of 3  complete"

make missing disk.005001img:100 disk.005002img:100
expect missing 1 "disk.img  2 of 5  missing 003 004 005"

make uneven data.004001bin:4096 data.004002bin:1000 data.004003bin:4096 data.004004bin:10
expect uneven 1 "data.bin  4 of 4  sizes differ: 002 is 1000 bytes, expected 4096"

make last-larger d.002001x:10 d.002002x:20
expect last-larger 1 "d.x  2 of 2  sizes differ: 002 is 20 bytes, more than 10"

make empty-piece e.002001f:0 e.002002f:10
expect empty-piece 1 "e.f  1 of 2  missing 001 (empty)"

make trigger x.003000y:5 x.003001y:10 x.003002y:10 x.003003y:4
expect trigger 1 "x.y  3 of 3  complete" \
  "x.003000y  index 000: ASSEMBLEFILE looks for the set's pieces, but never joins this one"

make stray x.003004y:10 photo.123456.jpg:9
expect stray 1 "photo.123456.jpg  index 456 above count 123: a piece of no set" \
  "x.003004y  index 004 above count 003: a piece of no set"

make count-zero x.000000y:8 000000abc:3
expect count-zero 0 "abc  0 of 0  complete (no pieces: an empty file)" "x.y  0 of 0  complete (no pieces: an empty file)"

make letter-case movie.002001avi:10 MOVIE.002002AVI:10
expect letter-case 1 "MOVIE.AVI  1 of 2  missing 001" "movie.avi  1 of 2  missing 002"

make no-dot 002001README:10 002002README:3
expect no-dot 0 "README  2 of 2  complete"

# Complete sets with one output name (letter case aside): ASSEMBLEFILE joins only the
# first listed, so each names the other. An incomplete one beside a complete one is no
# such collision.
make two-counts a.002001b:10 a.002002b:10 a.003001b:9 a.003002b:9 a.003003b:9
expect two-counts 1 "a.b  2 of 2  complete; same output as a.003nnnb: only the first set listed is joined" \
  "a.b  3 of 3  complete; same output as a.002nnnb: only the first set listed is joined"
make two-cases A.002001B:10 A.002002B:10 a.001001b:9
expect two-cases 1 "A.B  2 of 2  complete; same output as a.001nnnb: only the first set listed is joined" \
  "a.b  1 of 1  complete; same output as A.002nnnB: only the first set listed is joined"
make one-complete a.002001b:10 a.002002b:10 a.003001b:9
expect one-complete 1 "a.b  2 of 2  complete" "a.b  1 of 3  missing 002 003"

# ASSEMBLEFILE never lists a file of 2 GiB or more: such a piece cannot be joined.
make too-large big.001001bin:2147483648 two.002001x:2147483648 two.002002x:5
expect too-large 1 "big.bin  1 of 1  too large to be joined (2 GiB or more): 001 is 2147483648 bytes" \
  "two.x  2 of 2  too large to be joined (2 GiB or more): 001 is 2147483648 bytes"
make just-below big.001001bin:2147483647
expect just-below 0 "big.bin  1 of 1  complete"

make outside-code-page "привет.002001txt:10" "привет.002002txt:4" "😀.001001x:3" "m.００３００３x:5"
expect outside-code-page 0 "привет.txt  2 of 2  complete" "😀.x  1 of 1  complete"

# A set whose name Windows cannot spell (a '"', possible in a Linux directory) has no
# checksum file, since none can exist: that is no checksum file that cannot be read.
make quote 'q"x.002001bin:10' 'q"x.002002bin:4'
expect quote 0 'q"x.bin  2 of 2  complete'

make nothing notes.txt:10 data.12345:3 data.12a456x:4
expect nothing 0 "no pieces in $(win "$work/nothing")\\"

# What calls left: a stopped call's scratch directory with its temporary output, and a
# temporary made in the directory itself, both marked as the library marks them; neither
# is a problem of the sets. Files of those names without the mark are somebody else's,
# even hidden and system (as a backup restores them, or a copy with attributes makes
# them): the library never removes them, and check says nothing of them.
make leftovers a.001001b:4 pf2a_1.tmp:7 pfs1a_2b.tmp/pf1a_2c.tmp:300 pf3a_1.tmp:5 pfs3a_2.tmp/pf3a_3.tmp:6 \
  pfs1a_4b.tmp/pf1a_4c.tmp:8 pfs1a_4b.tmp/mine:9 pf5a_1.tmp:3 pfs5a_2.tmp/pf5a_3.tmp:4
for marked in pf2a_1.tmp pfs1a_2b.tmp pfs1a_4b.tmp; do
  wine "$mark_leftover" "$(win "$work/leftovers/$marked")" || fail "cannot mark $marked"
done
for theirs in pf5a_1.tmp pfs5a_2.tmp pfs5a_2.tmp/pf5a_3.tmp; do
  for flag in +h +s; do wine cmd /c attrib "$flag" "$(win "$work/leftovers/$theirs")" >/dev/null 2>&1; done  # Wine's attrib takes one flag at a time
done
expect leftovers 0 "a.b  1 of 1  complete" \
  "pf2a_1.tmp  left by a call that was stopped: 7 bytes, removed by the next call into this directory" \
  "pfs1a_2b.tmp\\  left by a call that was stopped: 300 bytes, removed by the next call into this directory" \
  "pfs1a_4b.tmp\\  left by a call that was stopped: 17 bytes; it holds files that are not a call's, so no call removes it"

# Every spelling the ANSI file calls take reaches the same directory.
long() { printf '\\\\?\\%s' "$(win "$1")"; }
slashed_long() { printf '//?/%s' "$(win "$1")" | tr '\\' /; }
native() { printf '\\??\\%s' "$(win "$1")"; }
device_drive() { printf '\\\\.\\%s' "$(win "$1")"; }
for spell in long slashed_long native device_drive; do
  expect complete 0 "movie.avi  3 of 3  complete"
done
spell=win

# --json, for scripts: the same findings, as JSON that parses.
wine "$tool" check "$(win "$work/missing")" --json >"$work/out.json" 2>"$work/err.txt"
status=$?
if [[ $status -eq 1 ]] && node -e '
  const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const set = report.sets[0];
  const ok = report.ok === false && report.sets.length === 1 && set.name === "disk.img" && set.count === 5 &&
             set.complete === false && JSON.stringify(set.present) === "[1,2]" &&
             JSON.stringify(set.missing) === "[3,4,5]" && set.sizes["001"] === 100 && report.strays.length === 0;
  process.exit(ok ? 0 : 1);' "$work/out.json"; then
  passed=$((passed + 1))
else
  fail "--json gave status $status or an unexpected report:"; cat "$work/out.json" >&2
fi

wine "$tool" check "$(win "$work/absent")" >"$work/out.txt" 2>"$work/err.txt"
status=$?
if [[ $status -eq 2 ]] && grep -q "does not exist" "$work/err.txt"; then passed=$((passed + 1)); else fail "a missing DIRECTORY must be a usage error (status $status)"; fi

finish_checks
