#!/usr/bin/env bash
# Fuzzes the PAR 2.0 reader for MINUTES (default 10) on JOBS processes of each kind
# (default 3): natively under libFuzzer with AddressSanitizer and UBSan (clang, OpenSSL's
# MD5: apt-get install clang libclang-rt-14-dev libssl-dev), and as piecetool runs it,
# the mutation fuzzer par2_fuzz of both presets under Wine. Every run has a memory limit:
# libFuzzer's -rss_limit_mb and -malloc_limit_mb, and par2_fuzz's own bound on its peak
# working set; an input over its time limit counts as a failure too. Inputs that break a
# rule are kept in build/fuzz/findings. Run from the checkout, once tools/build.sh has built.
#   tests/par2/fuzz/run-fuzz.sh [MINUTES] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
minutes=${1:-10} jobs=${2:-3}
seconds=$((minutes * 60))
out=$root/build/fuzz
mkdir -p "$out/findings" "$out/corpus"
source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap wine_session_stop EXIT

bash "$root/tests/par2/fuzz/make-seeds.sh" "$root/build/win64" "$out/seeds"
r=$root/tools/par2
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/tools" -I"$root/tests" "$r/format/packet_scan.cpp" "$r/format/recovery_set.cpp" \
  "$r/format/packet_format.cpp" "$r/format/file_names.cpp" "$r/format/slicing.cpp" "$root/tests/par2/fuzz/reader_check.cpp" "$root/tests/par2/fuzz/native_fuzz.cpp" \
  "$root/tests/par2/native/md5_openssl.cpp" \
  -lcrypto -o "$out/par2_reader_fuzz"
printf 'magic="PAR2\\x00PKT"\nmain="PAR 2.0\\x00Main\\x00\\x00\\x00\\x00"\ndesc="PAR 2.0\\x00FileDesc"\nifsc="PAR 2.0\\x00IFSC\\x00\\x00\\x00\\x00"\nrecv="PAR 2.0\\x00RecvSlic"\n' >"$out/par2.dict"

status=0
(cd "$out/findings" && "$out/par2_reader_fuzz" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -rss_limit_mb=1024 -malloc_limit_mb=512 -timeout=10 -max_len=262144 -dict="$out/par2.dict" \
  "$out/corpus" "$out/seeds" >"$out/native.log" 2>&1) &
native=$!
pids=()
for preset in win32 win64; do
  for job in $(seq "$jobs"); do
    wine "$root/build/$preset/par2_fuzz.exe" "$(winepath -w "$out/seeds")" "$(winepath -w "$out/findings")" "$seconds" \
      "$job$RANDOM" >"$out/$preset-$job.log" 2>&1 &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
wait "$native" || status=1
for log in "$out"/win*.log; do echo "$(basename "$log" .log): $(tail -n 1 "$log")"; done
grep -h "stat::number_of_executed_units\|Done [0-9]* runs" "$out"/findings/fuzz-*.log 2>/dev/null | tail -n "$jobs" | sed 's/^/native: /'
ls "$out/findings" | grep -E '^(crash|leak|timeout|oom)-' && status=1
((status == 0)) && echo "fuzz: no rule broken, no crash, no time or memory limit passed"
exit $status
