#!/usr/bin/env bash
# What recovery data costs against the PAR2 clients a user would run instead, in one run,
# every contender in every round, rounds alternated: piecetool against par2cmdline-turbo
# (built here from the source folder given; no binary is fetched) and, with --par2cmdline,
# Debian's par2cmdline 0.8.1, each given piecetool's slice size and recovery slice count.
#
# Rows: each set (FILE-MiB:PIECE) x bitness x one core (taskset for every program) or all
# threads, for
#   create, added:  piecetool divide --recovery 10 minus a plain divide, over turbo create;
#   create, whole:  divide --recovery over split + turbo create (the same job by hand);
#   repair:         two pieces deleted and one byte of a third changed (one piece where the
#                   recovery data holds no more), piecetool repair over turbo repair, each
#                   checked byte for byte.
# Each time is the min and the median of the rounds; a ratio is piecetool's over turbo's
# (under 1: piecetool is faster). Peak memory is the largest resident set of the process
# that does the work, over the rounds (tools/bench/peak_rss.c: under Wine the Windows
# program's own process, which the launcher does not wait on as a child). The floor under
# piecetool's rows is measured in every round too: a Windows program that does nothing
# (tools/bench/idle.c), its time (Wine's start-up) and its peak (Wine's own libraries);
# the table gives piecetool's peak both as measured and above that floor, and the times
# of the plain divide and of split that the whole-job rows include.
#
#   bash tools/bench-recovery.sh --turbo-source DIR [--rounds N] [--sets "512:1M 512:64M 2047:64M"]
#        [--bits "64 32"] [--threads "one all"] [--par2cmdline] [--work DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
turbo_source='' rounds=5 sets='512:1M 512:64M 2047:64M' bits='64 32' threads='one all' with_par2=0
work=$root/build/bench-recovery
while (($#)); do
  case $1 in
    --turbo-source) turbo_source=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --sets) sets=$2; shift 2 ;;
    --bits) bits=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --par2cmdline) with_par2=1; shift ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[[ -n $turbo_source && -f $turbo_source/configure.ac ]] ||
  { echo "--turbo-source DIR: par2cmdline-turbo's source folder (with configure.ac) is needed" >&2; exit 2; }
((rounds >= 1)) || { echo "--rounds must be 1 or more" >&2; exit 2; }

bash "$root/tools/build.sh" >/dev/null
tools=$root/build/bench-tools
mkdir -p "$tools"
cc -O2 -Wall -o "$tools/peak_rss" "$root/tools/bench/peak_rss.c"
for b in $bits; do
  triple=x86_64-w64-mingw32; ((b == 32)) && triple=i686-w64-mingw32
  "$triple-gcc" -O2 -Wall -o "$tools/idle$b.exe" "$root/tools/bench/idle.c"
done
# turbo, built once per source folder, out of its tree.
turbo_build=$tools/turbo
if [[ ! -x $turbo_build/par2 || $turbo_source -nt $turbo_build/par2 ]]; then
  echo "building par2cmdline-turbo from $turbo_source ..." >&2
  rm -rf "$turbo_build" && mkdir -p "$turbo_build"
  cp -r "$turbo_source"/. "$turbo_build"/
  (cd "$turbo_build" && ./automake.sh && ./configure && make -j"$(nproc)") >"$tools/turbo-build.log" 2>&1 ||
    { echo "par2cmdline-turbo did not build: $tools/turbo-build.log" >&2; exit 1; }
fi
turbo=$turbo_build/par2

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT
core=$(( $(nproc) > 2 ? 2 : 0 ))  # the one core of the one-core rows

# measure NAME PATTERN PIN COMMAND...: runs it; NAME_s (seconds) and NAME_kib (peak) set.
measure() {
  local name=$1 pattern=$2 pin=$3 line; shift 3
  local pinning=()
  [[ $pin == one ]] && pinning=(taskset -c "$core")
  if ! "$tools/peak_rss" "$pattern" "${pinning[@]}" "$@" >/dev/null 2>"$work/err"; then
    cat "$work/err" >&2; exit 1
  fi
  line=$(grep '^seconds ' "$work/err" | tail -1)
  printf -v "${name}_s" '%s' "$(awk '{print $2}' <<<"$line")"
  printf -v "${name}_kib" '%s' "$(awk '{print $4}' <<<"$line")"
}
# Samples are kept one file per row and contender: a line per round.
record() { echo "$2" >>"$work/samples/$1"; }
stat_of() {  # stat_of FILE min|median
  sort -g "$1" | awk -v which="$2" '{ v[NR] = $1 } END {
    if (which == "min") print v[1]; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
max_of() { sort -g "$1" | tail -1; }

# flip FILE OFFSET: the byte there changed, whatever it was.
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# damage DIR NAME...: the first LOST names deleted, one byte of the next changed (CHANGED).
damage() {
  local dir=$1; shift
  local names=("$@") i
  for ((i = 0; i < lost; ++i)); do rm "$dir/${names[i]}"; done
  ((changed == 0)) || flip "$dir/${names[lost]}" 12345
}
same_as_source() { cat "$@" | cmp -s - "$source_file"; }

rm -rf "$work" && mkdir -p "$work/samples"
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for b in $bits; do echo "piecetool $b-bit kernels: $(wine "$root/build/win$b/recovery_kernels.exe" 2>/dev/null | tr -d '\r')"; done
echo "turbo: $("$turbo" -V 2>&1 | head -1); rounds: $rounds; one core: taskset -c $core"

for set in $sets; do
  mib=${set%%:*} piece=${set#*:}
  piece_bytes=$(( ${piece%M} * 1024 * 1024 ))
  mkdir -p "$work/src"
  rm -f "$work/src/"* && head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/src/input.bin"
  source_file=$work/src/input.bin
  # The slice size and count piecetool chooses, which the peers are given.
  mkdir -p "$work/probe"
  wine "$root/build/win64/piecetool.exe" divide "$(win "$work/src")" "$(win "$work/probe")" "$piece" --recovery 10 \
    >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  slices=$(sed -n 's/.*: \([0-9]*\) slices of \([0-9]*\) bytes.*/\1/p' "$work/err")
  slice_size=$(sed -n 's/.*: \([0-9]*\) slices of \([0-9]*\) bytes.*/\2/p' "$work/err")
  rm -rf "$work/probe"
  per_piece=$(( (piece_bytes + slice_size - 1) / slice_size ))
  lost=$(( (slices - 1) / per_piece )); ((lost <= 2)) || lost=2
  if ((lost == 0)); then lost=1 changed=0; else changed=1; fi
  damage_text="$lost piece lost"
  ((lost == 1)) || damage_text="$lost pieces lost"
  ((changed == 0)) || damage_text+=", 1 byte changed"
  echo "set $mib MiB in $piece pieces: $slices recovery slices of $slice_size bytes; repair: $damage_text"

  for ((round = 1; round <= rounds; ++round)); do
    for b in $bits; do
      tool=$root/build/win$b/piecetool.exe
      for mode in $threads; do
        row=$set.$b.$mode
        ours=$work/ours theirs=$work/theirs
        # The floor: Wine starting a program that does nothing.
        measure idle "$tools/idle$b.exe" "$mode" wine "$tools/idle$b.exe"
        record "$row.idle" "$idle_s"; record "$row.idle.kib" "$idle_kib"
        # And piecetool doing nothing but loading: its own imports on top of the floor.
        measure version "$tool" "$mode" wine "$tool" --version
        record "$row.version" "$version_s"; record "$row.version.kib" "$version_kib"
        # piecetool: a plain divide, then divide --recovery, then repair of its damage.
        rm -rf "$ours" && mkdir -p "$ours"
        measure plain "$tool" "$mode" wine "$tool" divide "$(win "$work/src")" "$(win "$ours")" "$piece" --quiet
        rm -rf "$ours" && mkdir -p "$ours"
        measure created "$tool" "$mode" wine "$tool" divide "$(win "$work/src")" "$(win "$ours")" "$piece" \
          --quiet --recovery 10
        mapfile -t names < <(cd "$ours" && ls input.[0-9]*bin)
        damage "$ours" "${names[@]}"
        measure repaired "$tool" "$mode" wine "$tool" repair "$(win "$ours")" --quiet
        (cd "$ours" && same_as_source "${names[@]}") || { echo "piecetool's repair differs ($row)" >&2; exit 1; }
        record "$row.plain" "$plain_s"; record "$row.create" "$created_s"; record "$row.repair" "$repaired_s"
        record "$row.create.kib" "$created_kib"; record "$row.repair.kib" "$repaired_kib"
        # turbo: split, create over split's pieces with the same slices, repair of the same damage.
        rm -rf "$theirs" && mkdir -p "$theirs"
        measure split '' "$mode" split -b "$piece_bytes" -a 3 -d "$source_file" "$theirs/input.bin."
        mapfile -t split_names < <(cd "$theirs" && ls input.bin.*)
        measure tcreate '' "$mode" bash -c 'cd "$1" && shift && exec "$@"' _ "$theirs" "$turbo" create -q -q \
          -s"$slice_size" -c"$slices" input.par2 "${split_names[@]}"
        damage "$theirs" "${split_names[@]}"
        measure trepair '' "$mode" bash -c 'cd "$1" && shift && exec "$@"' _ "$theirs" "$turbo" repair -q -q input.par2
        (cd "$theirs" && same_as_source "${split_names[@]}") || { echo "turbo's repair differs ($row)" >&2; exit 1; }
        record "$row.split" "$split_s"; record "$row.tcreate" "$tcreate_s"; record "$row.trepair" "$trepair_s"
        record "$row.whole" "$(awk -v a="$split_s" -v b="$tcreate_s" 'BEGIN { print a + b }')"
        record "$row.tcreate.kib" "$tcreate_kib"; record "$row.trepair.kib" "$trepair_kib"
        if ((with_par2)); then
          rm -f "$theirs"/*.par2 "$theirs"/*.1
          measure pcreate '' "$mode" bash -c 'cd "$1" && shift && exec "$@"' _ "$theirs" par2 create -q -q \
            -s"$slice_size" -c"$slices" input.par2 "${split_names[@]}"
          damage "$theirs" "${split_names[@]}"
          measure prepair '' "$mode" bash -c 'cd "$1" && shift && exec "$@"' _ "$theirs" par2 repair -q -q input.par2
          record "$row.pcreate" "$pcreate_s"; record "$row.prepair" "$prepair_s"
        fi
      done
    done
    echo "  round $round of $rounds done, load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  done
done

# The table: min / median of each time, the ratio of the mins and of the medians.
s() { stat_of "$work/samples/$1" "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib_of() { awk -v k="$(max_of "$work/samples/$1")" 'BEGIN { printf "%.0f", k / 1024 }'; }
mib_above() {  # mib_above ROW KIND: the peak above the floor's
  awk -v k="$(max_of "$work/samples/$1.$2.kib")" -v f="$(max_of "$work/samples/$1.idle.kib")" \
    'BEGIN { printf "%.0f", (k - f) / 1024 }'
}
echo
echo "The floor under Wine: a Windows program that does nothing, and piecetool --version (which loads"
echo "the system libraries piecetool imports); start-up s (min / median), peak MiB:"
for b in $bits; do
  for mode in $threads; do
    row=${sets%% *}.$b.$mode
    printf '  %s-bit, %s: nothing %.2f / %.2f s, %s MiB; piecetool --version %.2f / %.2f s, %s MiB\n' "$b" "$mode" \
      "$(s "$row.idle" min)" "$(s "$row.idle" median)" "$(mib_of "$row.idle.kib")" \
      "$(s "$row.version" min)" "$(s "$row.version" median)" "$(mib_of "$row.version.kib")"
  done
done
echo
echo "| work | bits | threads | piecetool s (min / median) | turbo s (min / median) | ratio (min / median) | peak MiB piecetool (above the floor) / turbo |"
echo "|---|---|---|---|---|---|---|"
for set in $sets; do
  mib=${set%%:*} piece=${set#*:}
  for b in $bits; do
    for mode in $threads; do
      row=$set.$b.$mode
      label="$mib MiB, $piece pieces"
      am=$(awk -v a="$(s "$row.create" min)" -v b="$(s "$row.plain" min)" 'BEGIN { print a - b }')
      ad=$(awk -v a="$(s "$row.create" median)" -v b="$(s "$row.plain" median)" 'BEGIN { print a - b }')
      tm=$(s "$row.tcreate" min) td=$(s "$row.tcreate" median)
      printf '| create %s, added to divide | %s | %s | %.2f / %.2f | %.2f / %.2f | %s / %s | %s (%s) / %s |\n' "$label" "$b" \
        "$mode" "$am" "$ad" "$tm" "$td" "$(ratio "$am" "$tm")" "$(ratio "$ad" "$td")" \
        "$(mib_of "$row.create.kib")" "$(mib_above "$row" create)" "$(mib_of "$row.tcreate.kib")"
      cm=$(s "$row.create" min) cd=$(s "$row.create" median) wm=$(s "$row.whole" min) wd=$(s "$row.whole" median)
      printf '| create %s, whole (over split + create; plain divide %.2f s, split %.2f s) | %s | %s | %.2f / %.2f | %.2f / %.2f | %s / %s | |\n' \
        "$label" "$(s "$row.plain" median)" "$(s "$row.split" median)" "$b" \
        "$mode" "$cm" "$cd" "$wm" "$wd" "$(ratio "$cm" "$wm")" "$(ratio "$cd" "$wd")"
      rm_=$(s "$row.repair" min) rd=$(s "$row.repair" median) trm=$(s "$row.trepair" min) trd=$(s "$row.trepair" median)
      printf '| repair %s | %s | %s | %.2f / %.2f | %.2f / %.2f | %s / %s | %s (%s) / %s |\n' "$label" "$b" "$mode" \
        "$rm_" "$rd" "$trm" "$trd" "$(ratio "$rm_" "$trm")" "$(ratio "$rd" "$trd")" \
        "$(mib_of "$row.repair.kib")" "$(mib_above "$row" repair)" "$(mib_of "$row.trepair.kib")"
      if ((with_par2)); then
        printf '| par2cmdline 0.8.1: create / repair | %s | %s | | %.2f / %.2f (create), %.2f / %.2f (repair) | | |\n' "$b" \
          "$mode" "$(s "$row.pcreate" min)" "$(s "$row.pcreate" median)" "$(s "$row.prepair" min)" "$(s "$row.prepair" median)"
      fi
    done
  done
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
