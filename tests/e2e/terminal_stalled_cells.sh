# No window: the picture in tmux's cells while the terminal takes nothing
# more, its output held by Ctrl-S or the tmux server stopped. Esc, Esc and
# the ending signals end the program meanwhile, with the status, the summary
# line and the modes kept; once tmux reads again the shell's screen is back
# with no cell of the picture, also after a signal that kills at once.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/stalled_terminal.bash"

no_window="env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=cells"
picture_up() { [ "$(pane | grep -o '▀' | wc -l)" -gt 100 ]; }
pane_title() { pane_flag pane_title; }

# As start_program_watched, but the shell's own report of a run that a
# signal ended goes to a file, off the pane.
start_program_quietly() {
  write_watched_script "$@"
  sed -i "1i exec 2>$WORK/shell.log" "$WORK/run.sh"
  fresh_tmux_server
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" "bash $WORK/run.sh"
  tmux -L "$TMUX_SOCKET" set-option -g escape-time 0 >/dev/null
  wait_for 10 test -s "$WORK/pid" || fail "the program did not start"
}

# $1: ctrl-s (output held) or stopped (the tmux server stopped); $2: Escape
# (Esc, Esc) or a signal.
end_while_stalled() {
  local how=$1 ending=$2 ended=yes server
  start_program_quietly "<$WORK/answers >$WORK/out 2>$WORK/err" "$no_window"
  wait_for 30 picture_up || fail "no picture: $(cat "$WORK/err")"
  server=$(pane_flag pid)
  case $how in
    ctrl-s)
      press C-s
      wait_for 10 title_frozen pane_title || fail "Ctrl-S did not hold the output"
      ;;
    stopped) kill -STOP "$server" ;;
  esac
  case $ending in
    Escape)
      press Escape
      # Two keys, not one sequence.
      sleep 0.3
      press Escape
      ;;
    *) signal_program "$ending" ;;
  esac
  wait_for 10 program_ended || ended=no
  # Reading again, whether or not it ended.
  case $how in
    ctrl-s) press C-q ;;
    stopped) kill -CONT "$server" ;;
  esac
  [ $ended = yes ] || fail "the program did not end while the terminal took nothing ($how, $ending)"
  check_ending "$ending"
  assert_screen_restored
  # The pane's script writes that line alone.
  [ "$(pane | grep -v '^$')" = "[program ended]" ] ||
    fail "the picture or its data was left on the screen after $how, $ending"
}

end_while_stalled ctrl-s Escape
end_while_stalled ctrl-s TERM
end_while_stalled stopped HUP
end_while_stalled stopped USR1
echo "terminal stalled, cells: ok"
