# Every way the program can end, run in a real terminal: the terminal modes
# (stty -g) are the same before and after, the cursor is visible and the
# shell's screen is back; drawing that an ending cut short still leaves its
# summary line, except after a signal that kills the process at once (a
# crash, an alarm, a user signal), which only restores the terminal.
source "$(dirname "$0")/lib.bash"

start_xvfb
printf '3\nn\n\n' >"$WORK/partial"
dying_signals=" ABRT SEGV BUS FPE ILL TRAP XFSZ USR1 USR2 ALRM "
is_dying_signal() { [[ "$dying_signals" == *" $1 "* ]]; }

# $1: where the ending comes (dialogue, drawing, still: the picture held
# after the first Esc, report: the failure report's wait); $2: what ends it;
# $3: the exit status the shell sees.
run_case() {
  local phase=$1 ending=$2 expected=$3 redirect="" environment="DISPLAY=$DISPLAY_NUMBER"
  case $ending in
    input-ends) redirect="<$WORK/partial" ;;
  esac
  # A window or nothing: the terminal would otherwise show the picture.
  [ "$phase" = report ] && environment="env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=window"
  # No core files from the crashes sent on purpose.
  is_dying_signal "$ending" && environment="ulimit -c 0; $environment"
  start_program_watched "$redirect" "$environment"
  [ "$ending" = input-ends ] || wait_for_prompt "Detail (>1)"
  case $phase in
    drawing | still)
      type_answers "${PLAIN_ANSWERS[@]}"
      wait_for_window
      [ "$phase" = still ] && press Escape
      ;;
    report)
      type_answers "${PLAIN_ANSWERS[@]}"
      wait_for_prompt "Press any key to halt:"
      ;;
  esac
  case $ending in
    esc) press Escape ;;
    key) press x ;;
    ctrl-c) press C-c ;;
    ctrl-backslash) press 'C-\' ;;
    TERM | HUP) signal_program "$ending" ;;
    *) is_dying_signal "$ending" && signal_program "$ending" ;;
  esac
  wait_for_end
  [ "$(status)" = "$expected" ] || fail "$phase, $ending: exit status $(status), not $expected"
  if { [ "$phase" = drawing ] || [ "$phase" = still ]; } && ! is_dying_signal "$ending"; then
    pane | grep -qE "$PLAIN_SUMMARY" || fail "$phase, $ending: no summary line"
  else
    pane | grep -qE "$PLAIN_SUMMARY" && fail "$phase, $ending: a summary line without a picture"
  fi
  [ "$ending" = input-ends ] && { pane_shows "standard input ended" || fail "no end-of-input message"; }
  assert_terminal_restored
  assert_screen_restored
  cases=$((cases + 1))
}

cases=0
run_case still esc 1
run_case report key 1
run_case dialogue input-ends 2
run_case dialogue ctrl-c 130
run_case drawing ctrl-c 130
run_case still ctrl-c 130
run_case dialogue ctrl-backslash 131
run_case drawing ctrl-backslash 131
run_case dialogue TERM 143
run_case drawing TERM 143
run_case dialogue HUP 129
run_case drawing HUP 129
for name in $dying_signals; do
  run_case dialogue "$name" $((128 + $(kill -l "$name")))
done
run_case drawing SEGV 139
run_case drawing ABRT 134
run_case still USR1 138
# Started as nohup starts it, with hang-ups ignored: they stay ignored, as
# the kernel tells, and one sent while drawing changes nothing.
start_program_watched "" "trap '' HUP; DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_window
program_ignores HUP || fail "nohup: the program took over the hang-up that its caller ignored"
signal_program HUP
holds_for 1 running_in_window || fail "nohup: the ignored hang-up ended the program"
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "nohup: exit status $(status)"
pane | grep -qE "$PLAIN_SUMMARY" || fail "nohup: no summary line"
assert_terminal_restored
assert_screen_restored
cases=$((cases + 1))

# A real hang-up, the terminal itself gone while drawing: nothing is left to
# restore, but the program must not linger.
start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_window
tmux -L "$TMUX_SOCKET" kill-server
wait_for 10 program_gone || fail "the program lingered after its terminal went away"
cases=$((cases + 1))
echo "endings: $cases cases ok"
