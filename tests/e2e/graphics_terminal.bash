# Shared by the tests of the picture in a graphics terminal (xterm with
# sixel, kitty): the program run in that terminal on the test's own X
# server, with DISPLAY unset for the program alone, so that the terminal is
# where it shows the picture. Sourced after lib.bash.

# Runs "$@" (the terminal's command line, up to its option for the command
# to run) with the program's script, and waits for the program to start.
start_in_graphics_terminal() {
  rm -f "$WORK/status" "$WORK/pid"
  cat >"$WORK/run.sh" <<RUN
stty -g >"$WORK/stty.before"
env -u DISPLAY -u WAYLAND_DISPLAY -u GYROGLYPHICON_DISPLAY bash -c 'echo \$\$ >"$WORK/pid"; exec "\$0"' "$PROGRAM" \
  >"$WORK/out" 2>"$WORK/err"
echo \$? >"$WORK/status.tmp"
stty -g >"$WORK/stty.after"
mv "$WORK/status.tmp" "$WORK/status"
sleep 600
RUN
  DISPLAY=$DISPLAY_NUMBER "$@" bash "$WORK/run.sh" >"$WORK/terminal.log" 2>&1 &
  TERMINAL_PID=$!
  wait_for 60 test -s "$WORK/pid" || fail "the program did not start in the terminal: $(cat "$WORK/terminal.log")"
  wait_for 30 terminal_shown || fail "no terminal window"
}

stop_terminal() { [ -n "${TERMINAL_PID:-}" ] && kill "$TERMINAL_PID" 2>/dev/null || true; }

# The terminal's window, by its class: its title is the program's to change.
terminal_window() { x_client xdotool search --onlyvisible --class "$TERMINAL_CLASS" 2>/dev/null | head -n 1; }
terminal_shown() { [ -n "$(terminal_window)" ]; }
terminal_title() { x_client xdotool getwindowname "$(terminal_window)" 2>/dev/null; }
title_says() { case "$(terminal_title)" in *"$1"*) return 0 ;; *) return 1 ;; esac; }

# Focus follows the pointer with no window manager: keys through XTEST.
type_in_terminal() {
  local id
  id=$(terminal_window)
  x_client xdotool mousemove --window "$id" 30 30 sleep 0.1 type --delay 30 "$1"
}
key_in_terminal() {
  local id
  id=$(terminal_window)
  x_client xdotool mousemove --window "$id" 30 30 sleep 0.1 key "$1"
}
type_answers_in_terminal() {
  local answer
  for answer in "$@"; do
    [ -n "$answer" ] && type_in_terminal "$answer"
    key_in_terminal Return
  done
}

# The colours in a screenshot of the terminal's window, one "count rrggbb"
# a line.
screenshot_colours() {
  x_client import -window "$(terminal_window)" "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" -format %c histogram:info:- 2>/dev/null |
    sed -n 's/^ *\([0-9]*\):.*#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p' | tr 'A-F' 'a-f' >"$WORK/colours.txt"
}
# Pixels of these colours in the last screenshot.
pixels_of() {
  local pattern
  pattern=$(printf '%s|' "$@")
  awk -v re="^(${pattern%|})\$" '$2 ~ re { n += $1 } END { print n + 0 }' "$WORK/colours.txt"
}
# Pixels of any colour but these.
pixels_but() {
  local pattern
  pattern=$(printf '%s|' "$@")
  awk -v re="^(${pattern%|})\$" '$2 !~ re { n += $1 } END { print n + 0 }' "$WORK/colours.txt"
}
