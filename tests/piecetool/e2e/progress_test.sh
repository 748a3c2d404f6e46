#!/usr/bin/env bash
# piecetool's status line, in a real terminal: tmux runs piecetool under Wine on a
# console, and its screen is read while the work goes on. With --progress the line shows
# from the start: one status line, rewritten in place and cleared at the end. Quick work
# without it shows none (the line waits for about two seconds of work), nor does --quiet,
# nor a standard error that is not a console.
set -u
tool=$1
command -v tmux >/dev/null || { echo "FAILED: needs tmux" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
# A tmux server of this test's own, kept up until the end: each run has a session of its
# own. (Killing a server's last session stops it, and a session made just then can find
# the server gone.)
server=piecetool-progress-$$
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$work"' EXIT

runs=0
mkdir -p "$work/src" "$work/small"
head -c $((30 * 65536)) /dev/urandom >"$work/small/quick.bin"

# watch NAME REDIRECTION ARGS...: runs piecetool ARGS in the terminal (its standard error
# sent elsewhere by REDIRECTION, if not empty) until it ends, keeping every screen seen
# meanwhile in $work/NAME.screens and the last one in $work/NAME.last.
watch() {
  local name=$1 redirection=$2; shift 2
  rm -rf "$work/pieces" && mkdir -p "$work/pieces"
  : >"$work/$name.screens"
  local command
  command=$(printf '%q ' env WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all wine "$tool" "$@")
  local session=$name-$((++runs))
  tmux -L "$server" new-session -d -s "$session" -x 160 -y 12 "$command $redirection; echo piecetool-ended-\$?; sleep 600"
  for _ in $(seq 1 600); do
    tmux -L "$server" capture-pane -p -t "$session" >"$work/$name.last"
    cat "$work/$name.last" >>"$work/$name.screens"
    grep -q 'piecetool-ended-' "$work/$name.last" && break
    sleep 0.1
  done
}
# Work long enough to see the line rewritten a few times: 900 pieces, larger ones each
# round, until it is (a fast machine is done with the first before a second line).
rewritten() { [ "$(grep -Eo "[0-9.]+ MiB of $total MiB" "$work/progress.screens" | sort -u | wc -l)" -ge 2 ]; }
for kib in 64 256 1024; do
  head -c $((900 * kib * 1024)) /dev/urandom >"$work/src/big.bin"
  total=$(awk "BEGIN { printf \"%.1f\", 900 * $kib / 1024 }")
  watch progress "" divide "$(win "$work/src")" "$(win "$work/pieces")" "${kib}K" --progress
  rewritten && break
done
status_line="[0-9.]+ MiB of $total MiB +[0-9]+%  [0-9.]+ MiB/s"
check "the work ends well" grep -q 'piecetool-ended-0' "$work/progress.last"
check "--progress shows a status line" grep -Eq "$status_line" "$work/progress.screens"
check "the status line counts the bytes to do, and is rewritten as they are done" rewritten
check "the status line is cleared at the end" bash -c "! grep -Eq 'MiB of' '$work/progress.last'"
check "all pieces were made" [ "$(ls "$work/pieces" | wc -l)" -eq 900 ]

watch quick "" divide "$(win "$work/small")" "$(win "$work/pieces")" 64K
check "quick work ends well" grep -q 'piecetool-ended-0' "$work/quick.last"
check "quick work shows no status line" bash -c "! grep -Eq 'MiB of' '$work/quick.screens'"

# The source as the first run left it, in pieces of that run's size: 900 of them, whatever
# size the machine's speed made it take.
watch quiet "" divide "$(win "$work/src")" "$(win "$work/pieces")" "${kib}K" --progress --quiet
check "--quiet ends well" grep -q 'piecetool-ended-0' "$work/quiet.last"
check "--quiet shows no status line" bash -c "! grep -Eq 'MiB of' '$work/quiet.screens'"

watch redirected "2>'$work/stderr.txt'" divide "$(win "$work/src")" "$(win "$work/pieces")" "${kib}K" --progress
check "a redirected run ends well" grep -q 'piecetool-ended-0' "$work/redirected.last"
check "no status line goes to a standard error that is not a console" \
  bash -c "! grep -Eq 'MiB of' '$work/stderr.txt' '$work/redirected.screens'"

finish_checks
