# The display going away under the program (the X server killed): while
# drawing, while the picture is held, and while drawing in the middle of a
# call that waits for the server (stopped, then killed), where Xlib itself
# ends the process. The program ends with status 1, a
# clear message on standard error and its summary line, the terminal
# restored; never a hang or a core dump.
source "$(dirname "$0")/lib.bash"

# $1: drawing or still; $2: how the server goes (kill, or stop-then-kill).
run_case() {
  local phase=$1 how=$2
  start_xvfb
  start_program_watched ">$WORK/out 2>$WORK/err" "DISPLAY=$DISPLAY_NUMBER"
  wait_for_prompt "Detail (>1)"
  type_answers "${PLAIN_ANSWERS[@]}"
  wait_for_window
  [ "$phase" = still ] && press Escape
  sleep 0.3
  if [ "$how" = stop-then-kill ]; then
    # The program blocks in its next round trip to the stopped server, and
    # is inside that call when the server dies.
    kill -STOP "$XVFB_PID"
    sleep 0.5
    kill -KILL "$XVFB_PID"
  else
    kill "$XVFB_PID"
  fi
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  wait_for_end
  local what="$phase, $how"
  [ "$(status)" = 1 ] || fail "$what: exit status $(status); error output: $(cat "$WORK/err")"
  grep -qxF "gyroglyphicon: the display went away" "$WORK/err" || fail "$what: error output '$(cat "$WORK/err")'"
  grep -qE '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$' "$WORK/out" || fail "$what: output '$(cat "$WORK/out")'"
  [ "$(wc -l <"$WORK/out")" = 1 ] || fail "$what: output is not one line"
  assert_terminal_restored
  assert_screen_restored
  cases=$((cases + 1))
}

cases=0
run_case drawing kill
run_case still kill
run_case drawing stop-then-kill
echo "display lost: $cases cases ok"
