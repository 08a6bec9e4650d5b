# Ctrl-Z and fg from an interactive shell, during the dialogue and during
# drawing: the shell gets its screen back while the program is stopped, and
# the terminal's modes as they were before the program started; the text
# screen is drawn again after fg, and the run then ends as usual with the
# terminal as it was found. Once under bash, and once under dash, which
# leaves the modes of a stopped job as it finds them: only there is what
# the program put back seen.
source "$(dirname "$0")/lib.bash"

start_xvfb

# $1: what the text screen shows, to be gone while stopped and back after fg.
# The shell's own report of the stop may be lost: it sees the wrapping
# script stop at once, and can write before the program has left its screen.
stop_and_continue() {
  wait_for_prompt "$1"
  press C-z
  wait_for 10 program_stopped || fail "Ctrl-Z did not stop the program at '$1'"
  assert_modes_as_found "stopped at '$1'"
  wait_for 10 alternate_screen_off || fail "the text screen stayed while stopped at '$1'"
  type_line fg
  wait_for 10 pane_shows "$1" || fail "the text screen was not drawn again after fg at '$1'"
}

# The program stops only once its stop handler has set the modes back: read
# now, they are the program's doing, not a later one's. Bash is at its
# prompt by then, in its line editor's modes.
assert_modes_as_found() {
  [ "$shell" = dash ] || return 0
  local now
  now=$(pane_modes)
  [ "$now" = "$(cat "$WORK/stty.before")" ] ||
    fail "$shell: the terminal kept the program's modes while $1: $(cat "$WORK/stty.before") -> $now"
}

for shell in bash dash; do
  start_in_shell "" "DISPLAY=$DISPLAY_NUMBER" "$shell"
  stop_and_continue "Detail (>1)"
  type_answers "${PLAIN_ANSWERS[@]:0:5}"
  stop_and_continue "Minimum number of arms"
  type_answers "${PLAIN_ANSWERS[@]:5}"
  wait_for_window
  stop_and_continue "Background Color (Black is 0)"
  window_shown || fail "$shell: the window went away"
  press Escape Escape
  wait_for_end
  [ "$(status)" = 1 ] || fail "$shell: exit status $(status)"
  pane | grep -qE '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$' || fail "$shell: no summary line"
  assert_terminal_restored
  assert_screen_restored
done

# The picture in the terminal's cells, stopped while drawing.
shell=dash
start_in_shell "" "env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=cells" dash
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
picture_up() { [ "$(pane | grep -o '▀' | wc -l)" -gt 100 ]; }
wait_for 30 picture_up || fail "no picture in the terminal"
press C-z
wait_for 10 program_stopped || fail "Ctrl-Z did not stop the program drawing in the terminal"
assert_modes_as_found "stopped drawing in the terminal"
type_line fg
wait_for 10 picture_up || fail "the picture did not come back after fg"
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "cells: exit status $(status)"
assert_terminal_restored
assert_screen_restored
echo "stop and continue: ok"
