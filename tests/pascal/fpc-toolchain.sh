#!/usr/bin/env bash
# Makes a Free Pascal compiler for Windows out of Debian's fp-compiler and fpc-source
# (which ship Linux units only), once, in a cache folder, and prints the path of a
# command that compiles a program for the target:
#   fpc-toolchain.sh win32|win64 CACHE-DIRECTORY
# win64 uses Debian's ppcx64 as it is; win32 needs an i386 compiler, built here from the
# compiler's sources with ppcx64 (the i386 package cannot be installed beside gcc). The
# Windows RTL units are compiled from the sources for the target.
set -euo pipefail
target=$1 cache=$2
case $target in
  win32) cpu=i386 ;;
  win64) cpu=x86_64 ;;
  *) echo "fpc-toolchain.sh: unknown target $target" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
version=$(ppcx64 -iV)
sources=/usr/share/fpcsrc/$version
[[ -d $sources/rtl && -d $sources/compiler ]] ||
  { echo "fpc-toolchain.sh: no Free Pascal sources in $sources (package fpc-source)" >&2; exit 1; }

dir=$cache/$version-$cpu-$target
# A stamp of this script and the compiler's version: a changed recipe builds afresh.
stamp="$version $(sha256sum "$here/fpc-toolchain.sh" | cut -d' ' -f1)"

mkdir -p "$cache"
# Tests of both presets, or of one run in parallel, may ask at once: one builds, the
# others wait for it.
exec 9>"$cache/.lock"
flock 9

if [[ $(cat "$dir/stamp" 2>/dev/null) != "$stamp" ]]; then
  rm -rf "$dir" "$dir.new"
  new=$dir.new
  mkdir -p "$new/units"
  log=$new/build.log
  run() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "fpc-toolchain.sh: failed: $*" >&2; exit 1; }; }

  if [[ $cpu == i386 ]]; then
    mkdir -p "$new/compiler"
    # fpc-source lacks the generated message texts; msg2inc makes them from the message
    # file fp-compiler installs.
    messages=$(ls /usr/lib/*/fpc/"$version"/msg/errore.msg | head -1)
    run ppcx64 -FE"$new/compiler" -FU"$new/compiler" "$sources/compiler/utils/msg2inc.pp"
    run "$new/compiler/msg2inc" "$messages" "$new/compiler/msg" msg
    c=$sources/compiler
    run ppcx64 -dI386 -dGDB -dBROWSERLOG -Sg -O2 -Fi"$new/compiler" -Fi"$c" -Fu"$c" \
        -Fu"$c/i386" -Fi"$c/i386" -Fu"$c/x86" -Fi"$c/x86" -Fu"$c/systems" -Fi"$c/systems" \
        -FU"$new/compiler" -FE"$new/compiler" -oppc386 "$c/pp.pas"
    compiler=$dir/compiler/ppc386
  else
    compiler=$(command -v ppcx64)
  fi

  r=$sources/rtl
  paths=()
  for folder in inc "$cpu" win "$target" objpas objpas/sysutils objpas/classes win/wininc; do
    paths+=(-Fi"$r/$folder" -Fu"$r/$folder")
  done
  build_compiler=${compiler/#$dir/$new}
  rtl() { (cd "$r/$target" && run "$build_compiler" -n -T"$target" -P"$cpu" -FU"$new/units" "${paths[@]}" "$@"); }
  rtl -Us -Sg system.pp
  rtl ../objpas/objpas.pp
  rtl buildrtl.pp

  cat >"$new/compile" <<WRAPPER
#!/bin/sh
# Compiles a program for $target with the Windows units built beside this script.
exec "$compiler" -n -T$target -P$cpu -Fu"$dir/units" "\$@"
WRAPPER
  chmod +x "$new/compile"
  echo "$stamp" >"$new/stamp"
  mv "$new" "$dir"
fi
echo "$dir/compile"
