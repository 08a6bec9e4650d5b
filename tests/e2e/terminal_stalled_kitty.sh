# No window: the picture in kitty while the terminal takes nothing more, its
# output held by Ctrl-S or kitty itself stopped. Esc, Esc and the ending
# signals end the program meanwhile, with the status, the summary line and
# the modes kept; once kitty reads again it is in its ground state (no
# image command left open) and no image is left, also after a signal that
# kills at once in the middle of an image.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/graphics_terminal.bash"
source "$(dirname "$0")/stalled_terminal.bash"
trap 'stop_terminal; cleanup' EXIT

start_xvfb
TERMINAL_CLASS=kitty
export LIBGL_ALWAYS_SOFTWARE=1
arm_colours=(0000aa 00aa00)
start_runs_in_graphics_terminal kitty --config NONE -o font_size=10 -o remember_window_size=no \
  -o initial_window_width=1300 -o initial_window_height=1000 -o background=#000000 -o foreground=#ffffff \
  -o cursor_blink_interval=0 -o shell_integration=disabled

end_while_graphics_terminal_stalled ctrl-s Escape
end_while_graphics_terminal_stalled ctrl-s TERM
end_while_graphics_terminal_stalled stopped HUP
end_while_graphics_terminal_stalled stopped USR1
echo "terminal stalled, kitty: ok"
