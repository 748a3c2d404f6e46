#!/usr/bin/env bash
# Makes the seed corpus of the PAR 2.0 reader's fuzzers in SEEDS: real sets (piecetool
# divide --recovery, par2cmdline's par2 create with several slice sizes and first
# exponents) and sets of the tests' own writer under hostile names, each PAR2 file a seed.
#   make-seeds.sh BUILD SEEDS     (BUILD: a preset's build folder, e.g. build/win64)
set -euo pipefail
build=$(cd "$1" && pwd) seeds=$2
mkdir -p "$seeds"
seeds=$(cd "$seeds" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { winepath -w "$1" 2>/dev/null; }
mkdir -p "$work/src" "$work/cut"
head -c 70000 /dev/urandom >"$work/src/a.bin"
wine "$build/piecetool.exe" divide "$(win "$work/src")" "$(win "$work/cut")" 16K --recovery 30 >/dev/null 2>&1
for f in "$work/cut"/*.par2; do cp "$f" "$seeds/piecetool-$(basename "$f")"; done
n=0
for options in "-s4096 -c6" "-s3000 -c3" "-s8192 -c4 -f1000" "-s1024 -r5"; do
  n=$((n + 1))
  mkdir -p "$work/p$n"
  cp "$work/cut"/a.005* "$work/p$n/"
  (cd "$work/p$n" && par2 create $options -n2 x.par2 a.005001bin a.005002bin a.005003bin a.005004bin a.005005bin -qq >/dev/null 2>&1)
  for f in "$work/p$n"/*.par2; do cp "$f" "$seeds/par2-$n-$(basename "$f")"; done
done
head -c 3000 /dev/urandom >"$work/d.bin"
n=0
for name in 'x.001001y\..\victim' 'f.003001bin.' 'con.001001x' 'F.003001BIN' 'g.003002bin' 'a%00b.001001c'; do
  n=$((n + 1))
  (cd "$work" && wine "$build/par2_craft.exe" set "crafted$n.par2" --slice 1024 --recovery 2 "d.bin=$name" >/dev/null 2>&1)
  cp "$work/crafted$n.par2" "$seeds/"
done
(cd "$work" && wine "$build/par2_craft.exe" set big-slice.par2 --slice 1024 --slice-field 4294967312 d.bin=h.001001bin >/dev/null 2>&1)
cp "$work/big-slice.par2" "$seeds/"
echo "$(ls "$seeds" | wc -l) seeds in $seeds"
