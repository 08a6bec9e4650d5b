# The summary line where it cannot be written: each failure is told in one
# line on standard error and seen in the exit status, never lost in silence;
# the terminal is left as it was found.
source "$(dirname "$0")/lib.bash"

start_xvfb
printf '2\ny\n-3\n\n\n1\n1\n7\n7\n0\n' >"$WORK/answers"
with_display="DISPLAY=$DISPLAY_NUMBER"

# $1: what is tried; $2: shell words before the program; $3: its
# redirections (and pipe); $4: the exit status; $5: the reason told.
run_case() {
  local name=$1 before=$2 redirect=$3 expected=$4 reason=$5
  rm -f "$WORK/status" "$WORK/err" "$WORK/out"
  fresh_tmux_server
  start_program "<$WORK/answers $redirect" "$before"
  wait_for_window
  press Escape
  sleep 0.3
  press Escape
  wait_for_end
  [ "$(status)" = "$expected" ] || fail "$name: exit status $(status), not $expected"
  local told="gyroglyphicon: could not write the summary line: $reason"
  [ "$(cat "$WORK/err")" = "$told" ] || fail "$name: standard error holds '$(cat "$WORK/err")', not '$told'"
  assert_terminal_restored
  cases=$((cases + 1))
}

program_gone_by_pid() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" | cut -c1)" = Z ]; }

cases=0
run_case "a full disk" "$with_display" ">/dev/full 2>$WORK/err" 2 "No space left on device"
run_case "a closed output" "$with_display" ">&- 2>$WORK/err" 2 "Bad file descriptor"
# The file takes the line's first 5 bytes and then no more: it must be left
# empty, as a part of the line would pass for a whole one. The limit holds
# for standard error too, which goes to a pipe instead.
run_case "a file size limit" "set -o pipefail; $with_display prlimit --fsize=5 --" "2>&1 >$WORK/out | cat >$WORK/err" 2 \
  "File too large"
[ ! -s "$WORK/out" ] || fail "a part of the line was left in the file: '$(cat "$WORK/out")'"
# A reader gone: with SIGPIPE ignored, a failed write; left to its default,
# the program ends by it as any other in a pipeline would (128 + 13).
run_case "a reader gone, SIGPIPE ignored" "trap '' PIPE; set -o pipefail; $with_display" "2>$WORK/err | true" 2 \
  "Broken pipe"
run_case "a reader gone" "set -o pipefail; $with_display" "2>$WORK/err | true" 141 "Broken pipe"
# No terminal at all (setsid) and standard output closed: the X connection
# would take descriptor 1 and the line would go into it. Esc comes from the
# window.
rm -f "$WORK/err"
DISPLAY=$DISPLAY_NUMBER setsid -w "$PROGRAM" <"$WORK/answers" >&- 2>"$WORK/err" &
detached=$!
wait_for_window
press_in_window Escape
sleep 0.3
press_in_window Escape
wait_for 30 program_gone_by_pid "$detached" || fail "the detached program did not end"
wait "$detached" && detached_status=0 || detached_status=$?
[ "$detached_status" = 2 ] || fail "no terminal, output closed: exit status $detached_status, not 2"
told="gyroglyphicon: could not write the summary line: Bad file descriptor"
[ "$(cat "$WORK/err")" = "$told" ] || fail "no terminal, output closed: standard error holds '$(cat "$WORK/err")'"
cases=$((cases + 1))
echo "summary write: $cases cases ok"
