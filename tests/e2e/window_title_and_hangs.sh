# The window's title counts the passes and holds the count at the first Esc;
# a flood of window keys does not freeze the program; an ending signal ends
# it even while its X server is stopped.
source "$(dirname "$0")/lib.bash"

start_xvfb

title() { x_client xdotool getwindowname "$(window_id)" 2>/dev/null; }
# The count in a title of the given form, or nothing.
title_count_drawing() { [ -n "$(drawn)" ]; }
drawn() { title | sed -nE 's/^GYROGLYPHICON — ([0-9,]+) passes — unpaced \(−\/\+\) — Esc stops$/\1/p' | tr -d ,; }
stopped_at() { title | sed -nE 's/^GYROGLYPHICON — stopped at ([0-9,]+) passes — s saves — Esc closes$/\1/p' | tr -d ,; }
title_stopped() { [ -n "$(stopped_at)" ]; }

# The count grows while drawing, then stands at the first Esc.
start_drawing
wait_for 10 title_count_drawing || fail "no pass count in the title: '$(title)'"
first=$(drawn)
grows() { local now; now=$(drawn); [ -n "$now" ] && [ "$now" -gt "$first" ]; }
wait_for 10 grows || fail "the count did not grow from $first: '$(title)'"
press Escape
wait_for 10 title_stopped || fail "no stopped count in the title: '$(title)'"
held=$(stopped_at)
sleep 0.6
[ "$(stopped_at)" = "$held" ] || fail "the held count moved: $held, then '$(title)'"
press Escape
wait_for_end
pane | grep -qE "$PLAIN_SUMMARY" || fail "no summary line after the titles"

# Tens of thousands of key events queued at once, then Esc twice: the
# program is stopped while the keys are sent, so that they all wait for it.
start_drawing
id=$(window_id)
x_client xdotool mousemove --window "$id" 20 20 || fail "cannot move the pointer into the window"
signal_program STOP
wait_for 10 program_stopped || fail "the program did not stop"
x_client xdotool key --delay 0 --repeat 20000 a || fail "xdotool could not flood the window"
x_client xdotool key Escape sleep 0.1 key Escape || fail "xdotool could not type Esc after the flood"
signal_program CONT
wait_for_end 10
[ "$(status)" = 1 ] || fail "flood: exit status $(status)"
pane | grep -qE "$PLAIN_SUMMARY" || fail "flood: no summary line"
assert_terminal_restored
assert_screen_restored

# SIGTERM while the X server is stopped ends the program within 5 s with
# status 143, whatever SDL waits for. $1: the case, for the messages.
terminate_with_server_stopped() {
  local ended=0
  sleep 0.5
  signal_program TERM
  wait_for 5 program_ended || ended=1
  kill -CONT "$XVFB_PID"
  [ "$ended" = 0 ] || fail "$1: the program did not end while its X server was stopped"
  [ "$(status)" = 143 ] || fail "$1: exit status $(status)"
}

# The X server stopped while drawing: SIGTERM still ends the program, with
# its summary line and the terminal restored.
start_drawing
kill -STOP "$XVFB_PID"
terminate_with_server_stopped "stopped server"
pane | grep -qE "$PLAIN_SUMMARY" || fail "stopped server: no summary line"
assert_terminal_restored
assert_screen_restored
# A signal while the window opens, the server stopped before the last answer:
# drawing has not begun, so the program ends by the signal with no summary
# line.
start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]:0:8}"
wait_for_prompt "Background Color"
kill -STOP "$XVFB_PID"
type_answers "${PLAIN_ANSWERS[@]:8}"
terminate_with_server_stopped "signal while opening"
pane | grep -qE "$PLAIN_SUMMARY" && fail "signal while opening: a summary line without drawing"
assert_terminal_restored
assert_screen_restored
echo "window_title_and_hangs: ok"
