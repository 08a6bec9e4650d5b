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
check_picture_run 800 "$title_before"
echo "terminal kitty: ok"
