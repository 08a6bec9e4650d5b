# Shared by the end-to-end tests: a private Xvfb, a private tmux server, and
# the program run in a tmux pane with its status, output and terminal modes
# recorded. Sourced; $1 of the test script is the built program.
set -euo pipefail

PROGRAM=$(realpath "$1")
WORK=$(mktemp -d)
TMUX_SOCKET="gyro-e2e-$$"
XVFB_PID=""
export DISPLAY_NUMBER=""
# The size of the program's terminal; a test may set others before starting it.
PANE_COLUMNS=100
PANE_ROWS=30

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

# Microseconds since the epoch, whatever the locale's decimal point.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
# Seconds with up to six decimals ("2", "0.5") in microseconds.
microseconds() {
  local whole=${1%%.*} fraction=""
  [[ $1 == *.* ]] && fraction=${1#*.}
  fraction="${fraction}000000"
  echo $((${whole:-0} * 1000000 + 10#${fraction:0:6}))
}

# Checks the command in the rest of the arguments for $1 seconds, and fails
# at its first miss: "this stays true for T seconds", wait_for's partner for
# the absence of an event. A loaded machine can only make it miss a fault,
# never fail a sound program, so it follows a wait for the event that would
# set the fault off.
holds_for() {
  local end
  end=$(($(now_us) + $(microseconds "$1")))
  shift
  until [ "$(now_us)" -ge "$end" ]; do
    "$@" || return 1
    sleep 0.1
  done
  "$@"
}

# -noreset: by default the server resets each time its last client leaves,
# and a reset drops every connection still in its handshake. The tests'
# short-lived clients (xdpyinfo, xdotool) come and go while the program
# connects, so without it the program's window would now and then fail to
# open. A desktop's server never resets while its session is connected.
start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start"
  DISPLAY_NUMBER=":$(cat "$WORK/display")"
  wait_for 10 x_client xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not accept clients"
}

# A client of the test's X server. A server that stops answering makes the
# test fail with its screen shown, rather than block until ctest's timeout.
x_client() { DISPLAY=$DISPLAY_NUMBER timeout 30 "$@"; }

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
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" "bash $WORK/run.sh"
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

# The program's window, looked up anew at each call and only among the
# shown ones: the SDL backend may first try its renderer out in a hidden
# window of the same name, which comes and goes before the real one.
window_id() {
  x_client xdotool search --onlyvisible --name '^GYROGLYPHICON( |$)' 2>/dev/null | head -n 1
}
window_shown() { [ -n "$(window_id)" ]; }
wait_for_window() { wait_for 30 window_shown || fail "no window shown"; }
window_title() { x_client xdotool getwindowname "$(window_id)" 2>/dev/null; }
# The title says the drawing has stopped and the picture is held.
picture_held() { window_title | grep -qE '^GYROGLYPHICON — stopped at [0-9,]+ passes'; }
# After the first Esc: the picture held, or a program or window that a
# wrong Esc ended.
first_esc_seen() { picture_held || program_ended || ! window_shown; }
# The program running, its window shown.
running_in_window() { ! program_ended && window_shown; }

# The colour of one pixel of the window, as rrggbb.
window_pixel() {
  local id x=$1 y=$2
  id=$(window_id)
  x_client import -window "$id" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
}

# With no window manager the focus follows the pointer: move it into the
# window, then type through the XTEST extension, as a real keyboard would.
press_in_window() {
  local id
  id=$(window_id)
  x_client xdotool mousemove --window "$id" 20 20 sleep 0.1 key "$1"
}

# The answers for a short plain run with three arms on black.
PLAIN_ANSWERS=("3" "n" "" "" "3" "3" "40" "2" "0")
# The summary line of the plain answers, whatever arms were drawn.
PLAIN_SUMMARY='^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$'

# The program in a watched pane, the plain answers typed, its window shown.
start_drawing() {
  start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
  wait_for_prompt "Detail (>1)"
  type_answers "${PLAIN_ANSWERS[@]}"
  wait_for_window
}

type_answers() {
  local answer
  for answer in "$@"; do type_line "$answer"; done
}

# For the ways the program can end. Like start_program, but the pane's shell
# outlives a program that a signal ended (Ctrl-C and Ctrl-\ reach the shell
# too, and are trapped there), the program's pid is kept for signal_program,
# and nothing after the program touches the cursor or the screen, so that
# assert_screen_restored sees what the program left. $1, $2: as for
# start_program.
write_watched_script() {
  local redirect=$1 environment=${2:-}
  rm -f "$WORK/status" "$WORK/pid" "$WORK/stty.before" "$WORK/stty.after"
  cat >"$WORK/run.sh" <<RUN
trap ':' INT QUIT
stty -g >"$WORK/stty.before"
$environment bash -c 'echo \$\$ >"$WORK/pid"; exec "\$0"' "$PROGRAM" $redirect
echo \$? >"$WORK/status.tmp"
stty -g >"$WORK/stty.after"
mv "$WORK/status.tmp" "$WORK/status"
echo "[program ended]"
sleep 600
RUN
}

# A fresh tmux server for each run: a new one on the old socket could meet
# the old one still shutting down.
fresh_tmux_server() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  TMUX_RUNS=$((${TMUX_RUNS:-0} + 1))
  TMUX_SOCKET="gyro-e2e-$$-$TMUX_RUNS"
}

start_program_watched() {
  write_watched_script "$@"
  fresh_tmux_server
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" "bash $WORK/run.sh"
  tmux -L "$TMUX_SOCKET" set-option -g escape-time 0 >/dev/null
  wait_for 10 test -s "$WORK/pid" || fail "the program did not start"
}

# The same script run as a job of an interactive shell, for job control.
# $3: the shell, bash or dash. Bash puts its own terminal modes back when a
# job stops, dash leaves them as the job left them: only under dash can the
# modes of a stopped program be seen.
start_in_shell() {
  local shell="bash --norc --noprofile -i"
  [ "${3:-bash}" = dash ] && shell="dash -i"
  write_watched_script "$1" "${2:-}"
  fresh_tmux_server
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" \
    "env -u ENV PS1='shell\$ ' $shell"
  tmux -L "$TMUX_SOCKET" set-option -g escape-time 0 >/dev/null
  wait_for 10 pane_shows 'shell$' || fail "no shell prompt"
  type_line "bash $WORK/run.sh"
  wait_for 10 test -s "$WORK/pid" || fail "the program did not start"
}

signal_program() { kill -s "$1" "$(cat "$WORK/pid")"; }

pane_flag() { tmux -L "$TMUX_SOCKET" display-message -p "#{$1}"; }
# The modes of the program's terminal as they are now (stty -g), read from
# outside it.
pane_modes() { stty -g -F "$(pane_flag pane_tty)"; }

# Once tmux has shown everything the program wrote: the cursor visible and
# the shell's own screen back.
assert_screen_restored() {
  wait_for 10 pane_shows "[program ended]" || fail "the pane's script did not go on"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor was left hidden"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen was left on"
}

# The program's state letter (R, S, T, Z...), or nothing once it is gone.
program_state() { sed 's/.*) //' "/proc/$(cat "$WORK/pid")/stat" 2>/dev/null | cut -d' ' -f1; }
program_stopped() { [ "$(program_state)" = T ]; }
program_gone() { case $(program_state) in "" | Z) return 0 ;; *) return 1 ;; esac; }
# The kernel's word that the program ignores the signal named $1 (HUP...).
program_ignores() {
  local ignored
  ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$(cat "$WORK/pid")/status" 2>/dev/null)
  [ -n "$ignored" ] && (((0x$ignored >> ($(kill -l "$1") - 1)) & 1))
}
alternate_screen_off() { [ "$(pane_flag alternate_on)" = 0 ]; }

# The window manager's close button, for the window (close_window.c).
close_window() {
  if [ ! -x "$WORK/close_window" ]; then
    # shellcheck disable=SC2046
    cc -o "$WORK/close_window" "$(dirname "${BASH_SOURCE[0]}")/close_window.c" $(pkg-config --cflags --libs x11) ||
      fail "cannot build close_window"
  fi
  x_client "$WORK/close_window" "$(window_id)" || fail "could not ask the window to close"
}

# Against a build with the sanitizers: a report must not pass for the
# program's own status 1, and leaks are left to the in-process tests, as the
# libraries behind the window (D-Bus, the GL driver) keep memory to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:exitcode=86}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:exitcode=86}"
