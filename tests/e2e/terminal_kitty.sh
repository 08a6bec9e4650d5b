# No window: the picture in kitty through its graphics protocol. Answers
# typed, the picture seen in a screenshot of the terminal's window in the
# palette's exact colours, magnified by a whole number (no colour between
# two pixels), the pass count in the title, Esc, Esc, the summary line, the
# terminal's modes and title as they were, no image left.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/graphics_terminal.bash"
trap 'stop_terminal; cleanup' EXIT

start_xvfb
TERMINAL_CLASS=kitty
# Without a GPU, kitty draws with Mesa's software OpenGL. 1300 x 1000
# pixels: the picture at scale 2.
export LIBGL_ALWAYS_SOFTWARE=1
start_in_graphics_terminal kitty --config NONE -o font_size=10 -o remember_window_size=no \
  -o initial_window_width=1300 -o initial_window_height=1000 -o background=#000000 -o foreground=#ffffff \
  -o cursor_blink_interval=0 -o shell_integration=disabled
title_before=$(terminal_title)
sleep 0.5
type_answers_in_terminal "${PLAIN_ANSWERS[@]}"

arm_colours=(0000aa 00aa00)
picture_seen() { screenshot_colours && [ "$(pixels_of "${arm_colours[@]}")" -gt 800 ]; }
wait_for 60 picture_seen || fail "no picture in the terminal: $(head -n 5 "$WORK/colours.txt"); $(cat "$WORK/err")"
[ "$(pixels_but 000000 "${arm_colours[@]}" ffffff)" = 0 ] || fail "colours outside the palette: $(cat "$WORK/colours.txt")"
wait_for 10 title_says "passes — Esc stops" || fail "title '$(terminal_title)'"

key_in_terminal Escape
wait_for 10 title_says "stopped at" || fail "title '$(terminal_title)' after Esc"
program_ended && fail "ended at the first Esc"
key_in_terminal Escape
wait_for_end 30
[ "$(status)" = 1 ] || fail "exit status $(status)"
assert_terminal_restored
grep -q '^3 n 2 2 3 ' "$WORK/out" || fail "no summary line: $(cat "$WORK/out")"
[ ! -s "$WORK/err" ] || fail "error output: $(cat "$WORK/err")"
wait_for 10 title_says "$title_before" || fail "title not given back: '$(terminal_title)', was '$title_before'"
no_image_left() { screenshot_colours && [ "$(pixels_of "${arm_colours[@]}")" = 0 ]; }
wait_for 10 no_image_left || fail "the picture was left in the terminal"
echo "terminal kitty: ok"
