#!/usr/bin/env bash
# Runs the test bundle as a Windows machine would: unzipped into a fresh folder away from
# the build tree, run-tests.cmd and nothing else. Every program that can run under Wine
# must pass; those that need what this run lacks (a small mounted disk, code page 932)
# are reported skipped by the bundle itself.
#   bundle_test.sh ZIP
set -u
zip=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

(cd "$work" && cmake -E tar xf "$zip") || { echo "FAILED: cannot unzip $zip" >&2; exit 1; }
bundle=$work/$(basename "$zip" .zip)
(cd "$bundle" && wine cmd /c run-tests.cmd </dev/null >"$work/output" 2>&1)
status=$?
tr -d '\r' <"$work/output" >"$work/lines"
cat "$work/lines"

check "run-tests.cmd exits 0" test "$status" -eq 0
check "its closing line counts no failure" grep -Eqx '[0-9]+ passed, 0 failed, [0-9]+ skipped' "$work/lines"
for program in unit_tests e2e_tests driveroot_tests cycle_tests; do
  check "$program passed with none of its tests skipped" grep -qx "passed   $program" "$work/lines"
done
check "dbcs_tests ran its names tests and skipped those for code page 932" \
  grep -Eqx 'passed   dbcs_tests \([0-9]+ of its tests skipped, see logs.dbcs_tests.log\)' "$work/lines"
check "diskfull_tests, without a small disk, is skipped" grep -q '^skipped  diskfull_tests' "$work/lines"
if ((failed > 0)); then
  for log in "$bundle"/logs/*.log; do echo "== $log"; tr -d '\r' <"$log" | tail -40; done
fi
finish_checks
