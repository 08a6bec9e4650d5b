# Ctrl-Z and fg from an interactive shell, during the dialogue and during
# drawing: the shell gets its screen back while the program is stopped, the
# text screen is drawn again after fg, and the run then ends as usual with
# the terminal as it was found.
source "$(dirname "$0")/lib.bash"

start_xvfb
start_in_shell "" "DISPLAY=$DISPLAY_NUMBER"

# $1: what the text screen shows, to be gone while stopped and back after fg.
# The shell's own report of the stop may be lost: it sees the wrapping
# script stop at once, and can write before the program has left its screen.
stop_and_continue() {
  wait_for_prompt "$1"
  press C-z
  wait_for 10 program_stopped || fail "Ctrl-Z did not stop the program at '$1'"
  wait_for 10 alternate_screen_off || fail "the text screen stayed while stopped at '$1'"
  type_line fg
  wait_for 10 pane_shows "$1" || fail "the text screen was not drawn again after fg at '$1'"
}

stop_and_continue "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]:0:5}"
stop_and_continue "Minimum number of arms"
type_answers "${PLAIN_ANSWERS[@]:5}"
wait_for_window
stop_and_continue "Background Color (Black is 0)"
window_shown || fail "the window went away"
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
pane | grep -qE '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$' || fail "no summary line"
assert_terminal_restored
assert_screen_restored
echo "stop and continue: ok"
