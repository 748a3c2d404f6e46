# Sourced by the shell tests: a work directory removed at the end, named checks counted,
# and Wine's path helper (win: a Linux path as Wine sees it).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
source "$(dirname "${BASH_SOURCE[0]}")/../tools/wine-session.sh"

check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name" >&2; last_run >&2; fi
}

# What the last run_tool ran and what it said, shown with a failed check.
last_command=
last_run() {
  [[ -n $last_command ]] || return 0
  echo "  last run: $last_command"
  echo "  exit status $status; standard output:"
  sed 's/^/    /' <<<"$out"
  echo "  standard error:"
  sed 's/^/    /' <<<"$err"
}

# The count of checks, and the exit status: 0 when none failed.
finish_checks() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# run_tool PROGRAM ARGS...: runs a Windows program under Wine, with no input, and sets
# status, out and err (its standard output and error, carriage returns dropped).
run_tool() {
  local program=$1; shift
  last_command="$program $*"
  wine "$program" "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"
  status=$?
  out=$(tr -d "\r" <"$work/stdout.txt")
  err=$(tr -d "\r" <"$work/stderr.txt")
}
contains() { [[ $1 == *"$2"* ]]; }

# flip FILE OFFSET: the byte at OFFSET changed, whatever it was (random data may hold any,
# so writing a fixed byte there changes nothing once in 256 times).
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# hold FILE ACCESS SHARING: another program ($holder, hold_open.exe) has FILE open once
# this returns, until let_go.
hold() {
  rm -f "$work/ready"
  wine "$holder" "$(win "$1")" "$2" "$3" "$(win "$work/ready")" </dev/null >/dev/null 2>&1 &
  holder_pid=$!
  local tries
  for tries in $(seq 500); do
    [ -e "$work/ready" ] && return 0
    kill -0 "$holder_pid" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}
let_go() { rm -f "$work/ready"; wait "$holder_pid"; }
