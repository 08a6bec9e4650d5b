# The window: closing it while drawing and while the picture is held ends the
# program with its summary line and status 1; hundreds of keys typed in the
# window and in the terminal while drawing are none of them Esc; two quick
# Esc presses end the picture at once.
source "$(dirname "$0")/lib.bash"

start_xvfb

# Keys typed in the window. $1: strict, or ending when the keys end the
# program, whose window may then vanish under xdotool's last look at it.
keys_in_window() {
  local mode=$1
  shift
  local type=(xdotool mousemove --window "$(window_id)" 20 20 sleep 0.1 key --delay 1 "$@")
  if [ "$mode" = ending ]; then
    x_client "${type[@]}" 2>/dev/null || true
  else
    x_client "${type[@]}" || fail "xdotool could not type in the window"
  fi
}

assert_ended_with_summary() {
  wait_for_end
  [ "$(status)" = 1 ] || fail "$1: exit status $(status)"
  pane | grep -qE "$PLAIN_SUMMARY" || fail "$1: no summary line"
  assert_terminal_restored
  assert_screen_restored
}

start_drawing
close_window
assert_ended_with_summary "closed while drawing"

start_drawing
press Escape
wait_for 10 first_esc_seen || fail "the first Esc did not stop the drawing: '$(window_title)'"
holds_for 1 running_in_window || fail "the first Esc closed the window"
close_window
assert_ended_with_summary "closed while held"

# Keys of every kind, by their names in xdotool and in tmux.
window_keys=(Up Down Left Right Home End Prior Next Insert Delete F1 F4 F5 F10 F11 F12 alt+x alt+Up alt+F4
             ctrl+Up shift+F3 super+a a space Return BackSpace Tab KP_5 KP_Enter Menu)
terminal_keys=(Up Down Left Right Home End PPage NPage IC DC F1 F4 F5 F10 F11 F12 M-x M-Up M-F4
               C-Up S-F3 BTab a Space Enter BSpace Tab M-[ M-O M-Enter)
rounds=12
start_drawing
for ((r = 0; r < rounds; r++)); do
  keys_in_window strict "${window_keys[@]}"
  press "${terminal_keys[@]}"
done
# Were any of them Esc, the drawing would have stopped and this Esc, taken
# after all the terminal's keys, would end the program at once.
press Escape
wait_for 10 first_esc_seen || fail "the Esc after the keys did not stop the drawing: '$(window_title)'"
if ! holds_for 1 running_in_window; then
  program_ended && fail "a key typed while drawing was taken for Esc"
  fail "the window closed"
fi
keys_in_window ending Escape
assert_ended_with_summary "after the keys"
typed=$((rounds * (${#window_keys[@]} + ${#terminal_keys[@]})))

start_drawing
keys_in_window ending Escape Escape
assert_ended_with_summary "two quick Esc presses in the window"
start_drawing
press Escape Escape
assert_ended_with_summary "two quick Esc presses in the terminal"
echo "window: ok, $typed keys typed while drawing"
