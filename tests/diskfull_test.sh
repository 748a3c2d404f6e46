#!/usr/bin/env bash
# Runs the disk-full tests on a 2 MiB tmpfs, mounted for the run and unmounted after,
# also when a test fails. Mounting needs root: otherwise the tests are skipped.
set -u
program=$1
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIPPED: the disk-full tests mount a small tmpfs, which needs root"
  exit 77
fi
disk=$(mktemp -d)
if ! mount -t tmpfs -o size=2m tmpfs "$disk"; then
  rmdir "$disk"
  echo "FAILED: cannot mount a tmpfs as root" >&2
  exit 1
fi
trap 'umount "$disk"; rmdir "$disk"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tools/wine-session.sh"  # win: a path as Wine sees it
PIECEFILE_SMALL_DISK=$(win "$disk") wine "$program"
