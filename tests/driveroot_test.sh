#!/usr/bin/env bash
# Runs the drive-root tests on a drive letter of their own: a fresh directory mapped as a
# drive of the Wine prefix for the run and unmapped after, also when a test fails. A drive
# root lists no "." or ".." entries, so the first entry of a listing is a real file there.
set -u
program=$1
[[ -n ${WINEPREFIX:-} && -d $WINEPREFIX/dosdevices ]] || { echo "FAILED: WINEPREFIX names no Wine prefix" >&2; exit 1; }
letter=
for candidate in q r s t u v w x y p o n; do
  [[ -e $WINEPREFIX/dosdevices/$candidate: || -L $WINEPREFIX/dosdevices/$candidate: ]] || { letter=$candidate; break; }
done
[[ -n $letter ]] || { echo "FAILED: no free drive letter in the Wine prefix" >&2; exit 1; }
root=$(mktemp -d)
ln -s "$root" "$WINEPREFIX/dosdevices/$letter:"
trap 'rm -f "$WINEPREFIX/dosdevices/$letter:"; rm -rf "$root"' EXIT
PIECEFILE_DRIVE_ROOT="${letter^^}:" wine "$program"
