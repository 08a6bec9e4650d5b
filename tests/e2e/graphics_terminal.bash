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

# The run that every graphics terminal is put through once the answers are
# typed: the picture seen in arm_colours (at least $1 pixels of them, nothing
# blended), the pass count in the title, Esc, Esc, the summary line, the
# terminal's modes and title ($2) as they were, no image left.
# arm_colours: the colours the terminal shows arms 1 and 2 in.
check_picture_run() {
  local least_pixels=$1 title_before=$2
  picture_seen() { screenshot_colours && [ "$(pixels_of "${arm_colours[@]}")" -gt "$least_pixels" ]; }
  wait_for 60 picture_seen || fail "no picture in the terminal: $(head -n 5 "$WORK/colours.txt"); $(cat "$WORK/err")"
  # Nothing blended: the palette's colours and the white of the terminal's
  # cursor or text at most.
  [ "$(pixels_but 000000 "${arm_colours[@]}" ffffff)" = 0 ] || fail "colours outside the palette: $(cat "$WORK/colours.txt")"
  wait_for 10 title_says "passes — unpaced (−/+) — Esc stops" || fail "title '$(terminal_title)'"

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
}
