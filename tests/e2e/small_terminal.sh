# A terminal smaller than the 80 x 25 text screen (80 x 24 is the usual
# default) shows the rows and columns around the cursor: after many
# rejected answers, and along a long one, the prompt and what is typed stay
# in view.
source "$(dirname "$0")/lib.bash"

reject_answers_and_type() {
  local typed=$1
  wait_for_prompt "Detail (>1)"
  # Each rejected detail takes two rows: the echo's line end and the
  # prompt's own.
  for _ in $(seq 12); do type_line 0; done
  tmux -L "$TMUX_SOCKET" send-keys -l -- "$typed"
}

cases=0
# $1, $2: the terminal's columns and rows; $3: what is typed last; $4: the
# pattern of the terminal's bottom row then.
for size in "80 24 7 ^Detail [(]>1[)] 7$" "50 20 $(printf '1%.0s' $(seq 60)) ^1{49}$"; do
  read -r PANE_COLUMNS PANE_ROWS typed bottom <<<"$size"
  start_program_watched "" "env -u DISPLAY -u WAYLAND_DISPLAY"
  reject_answers_and_type "$typed"
  bottom_shows() { pane | sed -n "${PANE_ROWS}p" | grep -qE -- "$bottom"; }
  wait_for 10 bottom_shows || fail "${PANE_COLUMNS}x$PANE_ROWS: the bottom row is not /$bottom/"
  [ "$(pane_flag cursor_y)" = $((PANE_ROWS - 1)) ] || fail "${PANE_COLUMNS}x$PANE_ROWS: the cursor is not on the bottom row"
  press C-c
  wait_for_end
  [ "$(status)" = 130 ] || fail "${PANE_COLUMNS}x$PANE_ROWS: exit status $(status)"
  assert_terminal_restored
  assert_screen_restored
  cases=$((cases + 1))
done
echo "small terminal: $cases cases ok"
