# The picture in the terminal's cells and the ways a run can end or pause:
# Ctrl-Z takes the picture off while the program is stopped and fg brings it
# back, a resize fits it again, and Ctrl-C, SIGTERM, SIGHUP and a signal
# that kills at once (SIGUSR1) leave no picture, no alternate screen, no
# hidden cursor and no changed mode.
source "$(dirname "$0")/lib.bash"

no_window="env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=cells"
picture_cells() { pane | grep -o '▀' | wc -l; }
picture_up() { [ "$(picture_cells)" -gt 100 ]; }
no_picture() { [ "$(picture_cells)" = 0 ]; }
first_row_cells() { pane | head -n 1 | grep -o '▀' | wc -l; }
picture_width_is() { [ "$(first_row_cells)" = "$1" ]; }

# Ctrl-Z and fg from an interactive shell, and a resize meanwhile.
start_in_shell "" "$no_window"
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for 30 picture_up || fail "no picture"
press C-z
wait_for 10 program_stopped || fail "Ctrl-Z did not stop the program"
wait_for 10 alternate_screen_off || fail "the picture's screen stayed while stopped"
wait_for 10 no_picture || fail "the picture stayed while stopped"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor stayed hidden while stopped"
type_line fg
wait_for 10 picture_up || fail "the picture did not come back after fg"
# Above the bottom row that tmux leaves for the count, 100 x 29 cells hold
# the picture reduced by 9, 72 x 54 pixels in 72 x 27 cells; 60 x 29 hold
# it reduced by 11, 59 x 44 in 59 x 22 (cut to the pane, the picture not
# fitted again would be 60 x 29).
[ "$(first_row_cells)" = 72 ] || fail "the picture is $(first_row_cells) cells wide, not 72"
tmux -L "$TMUX_SOCKET" resize-window -x 60 -y 30
picture_fits_again() { picture_width_is 59 && [ "$(pane | grep -c '▀')" = 22 ]; }
wait_for 10 picture_fits_again || fail "the picture did not fit the smaller terminal: $(first_row_cells) wide"
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
assert_terminal_restored
assert_screen_restored
no_picture || fail "the picture was left on the screen"

# $1: how the run is ended (a key or a signal name); $2: the status expected.
end_while_drawing() {
  start_program_watched "" "$no_window"
  wait_for_prompt "Detail (>1)"
  type_answers "${PLAIN_ANSWERS[@]}"
  wait_for 30 picture_up || fail "no picture before $1"
  case $1 in
    C-c) press C-c ;;
    *) signal_program "$1" ;;
  esac
  wait_for_end
  [ "$(status)" = "$2" ] || fail "exit status $(status) after $1, not $2"
  assert_terminal_restored
  assert_screen_restored
  no_picture || fail "the picture was left on the screen after $1"
}

end_while_drawing C-c 130
end_while_drawing TERM 143
end_while_drawing HUP 129
end_while_drawing USR1 138
echo "terminal endings: ok"
