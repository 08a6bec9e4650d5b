# Answers typed in a real terminal, a real window under Xvfb: the window opens
# in the background colour, Esc in the window stops the drawing, Esc in the
# terminal ends the program, and the summary line stays on the screen.
source "$(dirname "$0")/lib.bash"

start_xvfb
start_program "" "DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "GYROGLYPHICON"
wait_for_prompt "Detail (>1)"
# Largest radius 639/10: three arms reach at most 189 pixels from the centre.
type_answers 3 n "" "" 3 3 40 10
wait_for_prompt "Background Color (Black is 0)"
pane_shows "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" || fail "no colour chart"
type_line 1
wait_for_window
# The background shows in colour 1 (blue); the corner lies beyond the arms' reach.
# Read anew on each try: the window opens black and turns blue at its next present.
background_is_blue() { [ "$(window_pixel 2 2)" = "0000aa" ]; }
wait_for 5 background_is_blue || fail "background is $(window_pixel 2 2), not 0000aa"
sleep 0.5
press_in_window Escape
# The title tells when the Esc was taken; from then on the program must wait
# for the second one, in its window.
wait_for 10 first_esc_seen || fail "the first Esc did not stop the drawing: '$(window_title)'"
if ! holds_for 1 running_in_window; then
  program_ended && fail "the first Esc ended the program"
  fail "the window closed after the first Esc"
fi
press Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
pane | grep -qE '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 1$' || fail "no summary line on the screen"
assert_terminal_restored
echo "typed run: ok"
