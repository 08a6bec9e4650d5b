# No display: the failure report stays on the screen, waits for one key, and
# the program ends with status 1.
source "$(dirname "$0")/lib.bash"

# A window or nothing: the terminal would otherwise show the picture.
start_program "" "env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=window"
wait_for_prompt "Detail (>1)"
type_answers 1 n "" "" 1 1 7 7 0
wait_for_prompt "Press any key to halt:"
pane_shows "Graphics error: Graphics hardware not detected" || fail "no error line"
pane_shows "gyroglyphicon: no window: " || fail "no reason on standard error"
# Nothing outside shows the wait itself: the program must still be there
# two seconds after its report, which a program that does not wait, ending
# right after writing it, never is.
program_running() { ! program_ended; }
holds_for 2 program_running || fail "ended without waiting for a key"
press x
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
pane_shows "Press any key to halt:" || fail "the report did not stay on the screen"
assert_terminal_restored
echo "no display: ok"
