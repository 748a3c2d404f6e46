#!/usr/bin/env bash
# piecetool's recovery data under Wine, with Debian's par2 (par2cmdline) as the peer:
# par2 verifies and repairs what divide --recovery writes; piecetool repairs and joins what
# it writes and what par2 create writes (a slice size that does not divide the pieces, a
# first exponent of 1000 with the index file gone, a damaged volume); damage beyond the
# recovery data changes nothing; --delete deletes only once everything is in place.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
par2_quiet() { (cd "$1" && shift && par2 "$@" -qq >/dev/null 2>&1); }
same_files() { diff -r "$1" "$2" >/dev/null; }  # byte for byte, the same names
no_temporaries() { ! ls -A "$1" | grep -qE '^pfs?[0-9a-f]+_[0-9a-f]+\.tmp$'; }
joined_is_original() { cat "$1"/a.004001bin "$1"/a.004002bin "$1"/a.004003bin "$1"/a.004004bin | cmp -s - "$work/a.bin"; }
# The usual damage: piece 2 deleted and one byte of piece 3 changed (17 of 50 slices).
damage() { rm "$1/a.004002bin"; flip "$1/a.004003bin" 1000; }

# a.bin: 200 KiB in four pieces of 64 KiB: 16 slices of 4 KiB each and 2 for the last.
head -c 204800 /dev/urandom >"$work/a.bin"
mkdir -p "$work/src" && cp "$work/a.bin" "$work/src/"
# fresh NAME [OPTIONS]: the pieces of a.bin cut with --recovery 40 into $work/NAME.
fresh() {
  local name=$1; shift
  mkdir -p "$work/$name/out"
  run divide "$(win "$work/src")" "$(win "$work/$name")" 64K --recovery 40 "$@"
}

fresh made
check "divide --recovery exits 0" [ "$status" -eq 0 ]
check "the index file and the volumes are written, named as par2cmdline names them" \
  [ "$(cd "$work/made" && ls ./*.par2 | tr '\n' ' ')" == "./a.bin.par2 ./a.bin.vol00+1.par2 ./a.bin.vol01+2.par2 ./a.bin.vol03+4.par2 ./a.bin.vol07+8.par2 ./a.bin.vol15+5.par2 " ]
check "divide says what the recovery data can mend" \
  contains "$err" "piecetool: a.bin: recovery data a.bin.par2 + 5 volumes: 20 slices of 4096 bytes, 40 % of its 50; it can rebuild any 1 of its 4 pieces"
check "no temporary is left" no_temporaries "$work/made"
check "par2 verify passes on piecetool's recovery files" par2_quiet "$work/made" verify a.bin.par2
run check "$(win "$work/made")"
check "check says the recovery data matches" [ "$status" -eq 0 ] && contains "$out" "a.bin  4 of 4  complete; recovery data matches: 20 slices in 6 files, enough for any 1 whole piece"

# Too little asked for a whole piece: raised, and said.
mkdir -p "$work/low"
run divide "$(win "$work/src")" "$(win "$work/low")" 64K --recovery=5
check "--recovery=5 is raised to one whole piece, and said" [ "$status" -eq 0 ] &&
  contains "$err" "16 slices of 4096 bytes, 32 % of its 50 (5 % asked, raised so that a whole piece can be rebuilt); it can rebuild any 1 of its 4 pieces"

# The same damage, repaired three ways, each byte for byte.
cp -r "$work/made" "$work/by_par2" && damage "$work/by_par2"
check "par2 repair restores piecetool's set" par2_quiet "$work/by_par2" repair a.bin.par2
check "par2 repair: both pieces byte for byte" joined_is_original "$work/by_par2"

cp -r "$work/made" "$work/by_repair" && damage "$work/by_repair"
run check "$(win "$work/by_repair")"
check "check calls the set repairable, with what is bad" [ "$status" -eq 1 ] &&
  contains "$out" "a.bin  3 of 4  missing 002; repairable: 2 pieces bad (002 missing, 003 damaged), 17 slices to rebuild, and its recovery data holds 20 (any 1 whole piece)"
wine "$tool" check "$(win "$work/by_repair")" --json >"$work/out.json" 2>/dev/null
check "--json carries the same" node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).sets[0].recovery;
  process.exit(r.state === "repairable" && JSON.stringify(r.missing) === "[2]" && JSON.stringify(r.damaged) === "[3]" &&
               r.slicesToRebuild === 17 && r.recoverySlices === 20 && r.wholePieces === 1 ? 0 : 1);' "$work/out.json"
run repair "$(win "$work/by_repair")"
check "piecetool repair exits 0" [ "$status" -eq 0 ]
check "piecetool repair says what it rebuilt" contains "$err" "piecetool: a.bin: repaired: 002 (it was missing), 003 (it was damaged)"
check "piecetool repair: both pieces byte for byte" joined_is_original "$work/by_repair"
check "piecetool repair leaves no temporary" no_temporaries "$work/by_repair"
check "par2 verify passes after piecetool's repair" par2_quiet "$work/by_repair" verify a.bin.par2

cp -r "$work/made" "$work/by_assemble" && damage "$work/by_assemble"
run assemble "$(win "$work/by_assemble")" "$(win "$work/by_assemble/out")"
check "assemble repairs, then joins: exit 0" [ "$status" -eq 0 ] && contains "$err" "a.bin: repaired: 002 (it was missing), 003 (it was damaged)"
check "assemble: the joined file is the original" cmp -s "$work/by_assemble/out/a.bin" "$work/a.bin"

# assemble --delete: pieces and recovery files go once the joined file is checked.
cp -r "$work/made" "$work/deleting" && damage "$work/deleting"
run assemble "$(win "$work/deleting")" "$(win "$work/deleting/out")" --delete
check "assemble --delete: exit 0" [ "$status" -eq 0 ]
check "assemble --delete: the joined file is the original" cmp -s "$work/deleting/out/a.bin" "$work/a.bin"
check "assemble --delete: pieces and recovery files are gone" [ "$(ls "$work/deleting")" == "out" ]

# Sets made by par2 create over the pieces, repaired and joined by piecetool.
par2_cases=(  # label @ par2 create options @ what is done to the set (SET: its directory)
  "a slice size that does not divide the pieces@-s3000 -c40@damage SET"
  "first exponent 1000, the index file deleted@-s4096 -c20 -f1000@damage SET; rm SET/a.bin.par2"
  "a volume with a byte changed@-s4096 -c25@damage SET; v=\$(ls SET/a.bin.vol*.par2 | tail -1); flip \"\$v\" 2000"
)
n=0
for case in "${par2_cases[@]}"; do
  IFS='@' read -r label options change <<<"$case"
  n=$((n + 1))
  dir=$work/theirs$n
  mkdir -p "$dir/out"
  cp "$work/made"/a.004*bin "$dir/"
  (cd "$dir" && par2 create $options a.bin.par2 a.004001bin a.004002bin a.004003bin a.004004bin -qq >/dev/null 2>&1)
  check "$label: par2 create made the set" [ -n "$(ls "$dir"/a.bin.vol*.par2 2>/dev/null)" ]
  eval "${change//SET/$dir}"
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "$label: check calls it repairable" [ "$status" -eq 1 ] && contains "$out" "repairable: 2 pieces bad (002 missing, 003 damaged)"
  [[ $label == *volume* ]] && check "$label: check says a damaged packet was skipped" contains "$out" "1 damaged packet of its recovery files skipped"
  run assemble "$(win "$dir")" "$(win "$dir/out")"
  check "$label: assemble repairs and joins: exit 0" [ "$status" -eq 0 ]
  check "$label: the joined file is the original" cmp -s "$dir/out/a.bin" "$work/a.bin"
  cp -r "$dir.kept" "$dir.again"
  run repair "$(win "$dir.again")"
  check "$label: repair restores the pieces byte for byte" [ "$status" -eq 0 ] && joined_is_original "$dir.again"
done

# More damage than the recovery data covers: nothing changes, the set is named, exit 1.
beyond_cases=(  # label @ damage (SET) @ what piecetool says
  "two pieces gone@rm SET/a.004001bin SET/a.004002bin@cannot be repaired: 2 pieces bad (001 002 missing), 32 slices to rebuild, and its recovery data holds 20"
  "every piece damaged in many slices@for p in 1 2 3; do for s in 0 5000 9000 13000 17000 21000 25000; do flip SET/a.00400\${p}bin \$s; done; done@cannot be repaired: 3 pieces bad (001 002 003 damaged), 21 slices to rebuild, and its recovery data holds 20; nothing was changed"
)
n=0
for case in "${beyond_cases[@]}"; do
  IFS='@' read -r label change said <<<"$case"
  n=$((n + 1))
  dir=$work/beyond$n
  cp -r "$work/made" "$dir"
  eval "${change//SET/$dir}"
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "$label: check says it is not repairable" [ "$status" -eq 1 ] && contains "$out" "not repairable:"
  run repair "$(win "$dir")"
  check "$label: repair exits 1" [ "$status" -eq 1 ]
  check "$label: repair names the set and why" contains "$err" "piecetool: a.bin: $said"
  check "$label: repair changes nothing" same_files "$dir" "$dir.kept"
  run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
  check "$label: assemble exits 1" [ "$status" -eq 1 ]
  check "$label: assemble joins nothing and keeps every file" [ -z "$(ls "$dir/out")" ] && same_files "$dir" "$dir.kept"
done
check "damaged pieces the data cannot mend keep assemble from joining" \
  contains "$err" "nothing was joined: pieces differ from their recovery data, which cannot mend them (--force joins them)"

# --delete: the source goes only once pieces, checksum file and recovery files are in place.
for options in "--delete" "--delete --checksum"; do
  dir=$work/cut${options// /}
  mkdir -p "$dir/src" "$dir/pieces"
  cp "$work/a.bin" "$dir/src/"
  run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 64K --recovery 40 $options
  check "divide --recovery $options: exit 0, the source deleted" [ "$status" -eq 0 ] && [ ! -e "$dir/src/a.bin" ]
  check "divide --recovery $options: par2 verify passes" par2_quiet "$dir/pieces" verify a.bin.par2
  [[ $options == *checksum* ]] && check "divide --recovery $options: the checksum file is there" \
    [ -e "$dir/pieces/a.bin.sha256" ]
done
# A recovery file that cannot take its name (a directory has it): the source is kept.
dir=$work/blocked
mkdir -p "$dir/src" "$dir/pieces/a.bin.vol03+4.par2"
cp "$work/a.bin" "$dir/src/"
run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 64K --recovery 40 --delete
check "a recovery file that cannot be written: exit 1" [ "$status" -eq 1 ]
check "a recovery file that cannot be written: named, the source kept" \
  contains "$err" "a.bin: no recovery data written: a.bin.vol03+4.par2 cannot take its name" && cmp -s "$dir/src/a.bin" "$work/a.bin"
check "a recovery file that cannot be written: no temporary is left" no_temporaries "$dir/pieces"

# PERCENT is a usage error when absent or not 1 to 100.
usage_cases=(  # arguments @ the message
  "divide SRC DST 64K --recovery@option '--recovery' needs a PERCENT"
  "divide SRC DST 64K --recovery abc@--recovery PERCENT 'abc' is not a whole number from 1 to 100"
  "divide SRC DST 64K --recovery=0@--recovery PERCENT '0' is not a whole number from 1 to 100"
  "divide SRC DST 64K --recovery 101@--recovery PERCENT '101' is not a whole number from 1 to 100"
  "assemble SRC DST --recovery 10@--recovery belongs to divide"
  "repair SRC --delete@repair takes no --json, --checksum, --force, --delete or --recovery"
)
for case in "${usage_cases[@]}"; do
  IFS='@' read -r arguments message <<<"$case"
  arguments=${arguments//SRC/$(win "$work/src")}
  run ${arguments//DST/$(win "$work/usage")}
  check "usage: $arguments: exit 2" [ "$status" -eq 2 ]
  check "usage: $arguments: says why, and where help is" [ "$err" == "piecetool: $message"$'\n'"Try 'piecetool --help'." ]
done

finish_checks
