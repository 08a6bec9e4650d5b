# Terminals the program cannot draw on as it would like. TERM=dumb (an
# editor's shell, a log): the text screen as plain lines, never an escape
# sequence, and answers and Esc still work. TERM unknown or unset: one line
# on standard error says so, and the screen is drawn as for a common type.
source "$(dirname "$0")/lib.bash"

start_xvfb

# Like start_program_watched, but everything the program writes to the
# terminal is kept in $WORK/raw, from its very first byte.
start_program_recorded() {
  rm -f "$WORK/go" "$WORK/raw"
  write_watched_script "" "until [ -e $WORK/go ]; do sleep 0.1; done; $1"
  fresh_tmux_server
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" "bash $WORK/run.sh"
  tmux -L "$TMUX_SOCKET" set-option -g escape-time 0 >/dev/null
  tmux -L "$TMUX_SOCKET" pipe-pane -o "cat >>$WORK/raw"
  touch "$WORK/go"
  wait_for 10 test -s "$WORK/pid" || fail "the program did not start"
}

start_program_recorded "TERM=dumb DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "Detail (>1)"
[ "$(pane_flag alternate_on)" = 0 ] || fail "dumb: the alternate screen is on"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_window
press Escape
sleep 0.3
press Escape
wait_for_end
[ "$(status)" = 1 ] || fail "dumb: exit status $(status)"
pane | grep -qE '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$' || fail "dumb: no summary line"
for line in "Detail (>1) 3" "Angle offset (Y/N) n" "Background Color (Black is 0) 0" \
  "$(printf '*%.0s' $(seq 80))"; do
  pane | grep -qxF -- "$line" || fail "dumb: no line '$line'"
done
if grep -q $'\e' "$WORK/raw"; then fail "dumb: an escape sequence was written: $(grep -a $'\e' "$WORK/raw" | head -c 200 | od -c | head)"; fi
assert_terminal_restored
assert_screen_restored

# TERM=dumb and no window: the terminal cannot show a picture, and is not
# even asked what it could show. The failure report, a key, status 1, and
# not one escape byte from start to end.
start_program_recorded "env -u DISPLAY -u WAYLAND_DISPLAY -u GYROGLYPHICON_DISPLAY TERM=dumb"
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_prompt "Press any key to halt:"
pane_shows "Graphics error: " || fail "dumb, no window: no failure report"
press x
wait_for_end
[ "$(status)" = 1 ] || fail "dumb, no window: exit status $(status)"
if grep -q $'\e' "$WORK/raw"; then
  fail "dumb, no window: an escape sequence was written: $(grep -a $'\e' "$WORK/raw" | head -c 200 | od -c | head)"
fi
assert_terminal_restored

# $1: the environment; $2: what standard error says of it.
for case in "TERM=no-such-terminal-here|the terminal type \"no-such-terminal-here\" is unknown here; drawing as for xterm-256color" \
  "env -u TERM|TERM is not set; drawing as for xterm-256color"; do
  environment=${case%%|*} told="gyroglyphicon: ${case#*|}"
  start_program_watched "" "$environment DISPLAY=$DISPLAY_NUMBER"
  wait_for_prompt "Detail (>1)"
  type_line 3
  wait_for_prompt "Angle offset (Y/N)"
  pane_shows "Detail (>1) 3" || fail "$environment: the answer is not shown"
  press C-c
  wait_for_end
  [ "$(status)" = 130 ] || fail "$environment: exit status $(status)"
  # Joined: the line is longer than the pane is wide.
  tmux -L "$TMUX_SOCKET" capture-pane -p -J | grep -qxF -- "$told" || fail "$environment: standard error did not say '$told'"
  assert_terminal_restored
  assert_screen_restored
done
echo "plain terminal: ok"
