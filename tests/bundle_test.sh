#!/usr/bin/env bash
# Runs the test bundle as a Windows machine would: unzipped into a fresh folder away from
# the build tree, run-tests.cmd and nothing else. Every program that can run under Wine
# must pass; those that need what this run lacks (a small mounted disk, code page 932)
# are reported skipped by the bundle itself. The folder is of one KIND a user may unzip
# it to:
#   special    a name with cmd's special characters (& ^ ( ) ! ; , = ')
#   unicode    a name outside the ANSI code page (Cyrillic and CJK)
#   readonly   a folder that takes no new files: the logs go to a new folder under TEMP
# Not under Wine: a name with a percent sign, which Wine's cmd expands once more where
# Windows' does not; and a UNC folder: Wine's cmd takes one as its current directory, which
# Windows' refuses, and Wine names a program started from a share UNC\server\..., so that
# piecetool cannot find the DLL beside itself.
#   bundle_test.sh ZIP KIND
set -u
zip=$1 kind=$2
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
cleanup=()
trap 'for step in "${cleanup[@]}"; do eval "$step"; done; rm -rf "$work"' EXIT
trap 'exit 1' TERM INT HUP  # the steps above run when the test is stopped, too: no mount stays
bundle_name=$(basename "$zip" .zip)

unzip_into() {  # unzip_into FOLDER: the bundle's folder, unzipped there, in $bundle
  mkdir -p "$1" && (cd "$1" && cmake -E tar xf "$zip") || { echo "FAILED: cannot unzip $zip into $1" >&2; exit 1; }
  bundle=$1/$bundle_name
}

case $kind in
  # A value cut at & and stripped of ^, as an unquoted set makes it, names no folder.
  special) unzip_into "$work/Q^A/R&D (1) !a;b,c=d'" ;;
  unicode) unzip_into "$work/тест 測試" ;;
  readonly)
    unzip_into "$work/readonly"
    # Root writes anywhere: as root, a read-only mount of the folder, as of a disc or share.
    # It is let go lazily at the end: a Wine service started from the folder may still be
    # in it.
    if [[ $(id -u) -eq 0 ]]; then
      mount --bind "$bundle" "$bundle" && cleanup+=("umount -l '$bundle'") && mount -o remount,ro,bind "$bundle" ||
        { echo "FAILED: cannot mount $bundle read-only" >&2; exit 1; }
    else
      chmod a-w "$bundle" && cleanup+=("chmod u+w '$bundle'")
    fi
    touch "$bundle/probe" 2>/dev/null && { echo "FAILED: $bundle still takes new files" >&2; exit 1; }
    ;;
  *) echo "bundle_test.sh: unknown kind of folder $kind" >&2; exit 2 ;;
esac

(cd "$bundle" && wine cmd /c run-tests.cmd </dev/null >"$work/stdout" 2>"$work/stderr")
status=$?
tr -d '\r' <"$work/stdout" >"$work/lines"
cat "$work/lines"
tr -d '\r' <"$work/stderr" >&2

# Where the logs went, and how the lines name them.
logs=$bundle/logs shown=logs
if [[ $kind == readonly ]]; then
  shown=$(sed -n '1s/^This folder takes no new files: the logs go to //p' "$work/lines")
  check "the first line names the folder under TEMP that the logs go to" \
    grep -Eq "^C:.users.[^\\]+.Temp.$bundle_name-logs-[0-9]+$" <<<"$shown"
  [[ -n $shown ]] && logs=$(wine winepath -u "$shown" 2>/dev/null | tr -d '\r') && cleanup+=("rm -rf '$logs'")
fi

# The number of tests a log says were skipped: GoogleTest's closing "[  SKIPPED ] N tests".
skipped_in() { sed -En 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:.*/\1/p' "$logs/$1.log" | tr -d '\r'; }
dbcs_skipped=$(skipped_in dbcs_tests)
{
  [[ $kind == readonly ]] && echo "This folder takes no new files: the logs go to $shown"
  echo "passed   unit_tests"
  echo "passed   e2e_tests"
  echo "passed   dbcs_tests (${dbcs_skipped:-?} of its tests skipped, see $shown\\dbcs_tests.log)"
  echo "passed   driveroot_tests"
  echo "skipped  diskfull_tests (see $shown\\diskfull_tests.log)"
  echo "passed   cycle_tests"
  echo "5 passed, 0 failed, 1 skipped"
} >"$work/expected"

check "run-tests.cmd exits 0" test "$status" -eq 0
check "run-tests.cmd says nothing on standard error" test ! -s "$work/stderr"
check "dbcs_tests ran its names tests and skipped those for code page 932" test "${dbcs_skipped:-0}" -gt 0
check "each program is reported as it ran, skipped tests counted, and the counts add up" \
  diff "$work/expected" "$work/lines"
for program in unit_tests e2e_tests dbcs_tests driveroot_tests cycle_tests; do
  check "the log of $program holds its whole run" grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$logs/$program.log"
done
check "the log of diskfull_tests says why it skipped" grep -q 'needs a small disk' "$logs/diskfull_tests.log"
if ((failed > 0)); then  # each failure a log holds, and how it ends
  for log in "$logs"/*.log; do
    echo "== $log"
    tr -d '\r' <"$log" | grep -A12 -e ': Failure$' -e 'thrown in the test body' | head -100
    tr -d '\r' <"$log" | tail -8
  done
fi
finish_checks
