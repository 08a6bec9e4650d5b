# Shared by the end-to-end tests: a private Xvfb, a private tmux server, and
# the program run in a tmux pane with its status, output and terminal modes
# recorded. Sourced; $1 of the test script is the built program.
set -euo pipefail

PROGRAM=$(realpath "$1")
WORK=$(mktemp -d)
TMUX_SOCKET="gyro-e2e-$$"
XVFB_PID=""
export DISPLAY_NUMBER=""

cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK/pane.txt" ]; then echo "--- last screen:" >&2; cat "$WORK/pane.txt" >&2; fi
  exit 1
}

# Waits up to $1 seconds for the command in the rest of the arguments.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start"
  DISPLAY_NUMBER=":$(cat "$WORK/display")"
}

# Runs the program in a fresh tmux pane. $1: the shell words that redirect
# its streams (may be empty); $2: extra environment assignments.
start_program() {
  local redirect=$1 environment=${2:-}
  cat >"$WORK/run.sh" <<RUN
stty -g >"$WORK/stty.before"
$environment "$PROGRAM" $redirect
echo \$? >"$WORK/status.tmp"
stty -g >"$WORK/stty.after"
tput cnorm >/dev/null 2>&1 || true
mv "$WORK/status.tmp" "$WORK/status"
sleep 600
RUN
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 100 -y 30 "bash $WORK/run.sh"
  tmux -L "$TMUX_SOCKET" set-option -g escape-time 0 >/dev/null
}

pane() {
  tmux -L "$TMUX_SOCKET" capture-pane -p >"$WORK/pane.txt"
  cat "$WORK/pane.txt"
}
pane_shows() { pane | grep -qF -- "$1"; }
# Types text into the pane; "Enter" and "Escape" are keys, anything else literal.
type_line() { tmux -L "$TMUX_SOCKET" send-keys -l -- "$1"; tmux -L "$TMUX_SOCKET" send-keys Enter; }
press() { tmux -L "$TMUX_SOCKET" send-keys "$@"; }

wait_for_prompt() { wait_for 10 pane_shows "$1" || fail "no prompt '$1'"; }

program_ended() { test -f "$WORK/status"; }
wait_for_end() { wait_for "${1:-10}" program_ended || fail "the program did not end"; }
status() { cat "$WORK/status"; }

assert_terminal_restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "terminal modes changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
}

window_id() { DISPLAY=$DISPLAY_NUMBER xdotool search --name '^GYROGLYPHICON$' 2>/dev/null | head -n 1; }
window_open() { [ -n "$(window_id)" ]; }
wait_for_window() { wait_for 10 window_open || fail "no window"; }

# The colour of one pixel of the window, as rrggbb.
window_pixel() {
  local id x=$1 y=$2
  id=$(window_id)
  DISPLAY=$DISPLAY_NUMBER import -window "$id" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
}

# With no window manager the focus follows the pointer: move it into the
# window, then type through the XTEST extension, as a real keyboard would.
press_in_window() {
  local id
  id=$(window_id)
  DISPLAY=$DISPLAY_NUMBER xdotool mousemove --window "$id" 20 20 sleep 0.1 key "$1"
}

# The answers for a short plain run with three arms on black.
PLAIN_ANSWERS=("3" "n" "" "" "3" "3" "40" "2" "0")

type_answers() {
  local prompt answer
  for answer in "$@"; do type_line "$answer"; done
}
