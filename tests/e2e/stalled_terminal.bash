# Shared by the tests of endings while the terminal takes nothing more: its
# output held by Ctrl-S (XOFF), or the terminal's own process stopped, so
# that nothing reads what the program writes. Sourced after lib.bash.

printf '%s\n' "${PLAIN_ANSWERS[@]}" >"$WORK/answers"

# The title, read by "$@", stays as it is for 0.6 s: the picture's count,
# written four times a second, no longer gets through.
title_frozen() {
  local before
  before=$("$@")
  sleep 0.6
  [ "$before" = "$("$@")" ]
}

# The status an ending gives: 1 for Esc, Esc, else 128 and the signal's number.
status_of() {
  case $1 in
    Escape) echo 1 ;;
    *) echo $((128 + $(kill -l "$1"))) ;;
  esac
}

# Whether the ending kills at once, with no summary line.
dies_at_once() { [ "$1" = USR1 ]; }

# After a run: its status, the summary line unless it died at once, the
# modes as they were. $1: the ending.
check_ending() {
  [ "$(status)" = "$(status_of "$1")" ] || fail "exit status $(status) after $1, not $(status_of "$1")"
  if dies_at_once "$1"; then
    [ ! -s "$WORK/out" ] || fail "output after $1: $(cat "$WORK/out")"
  else
    grep -Eq "$PLAIN_SUMMARY" "$WORK/out" || fail "no summary line after $1: $(cat "$WORK/out")"
  fi
  assert_terminal_restored
}

# Graphics terminals: the program run again and again in one terminal
# window ("$@": its command line up to its option for the command), each
# run once go.N appears, its answers from a file. After each run the title
# is set to "after run N", which a terminal shows only once it is in its
# ground state again, not held inside a string the run left open.
start_runs_in_graphics_terminal() {
  cat >"$WORK/runs.sh" <<RUNS
# The shell's own report of a run that a signal ended, off the screen.
exec 2>"$WORK/shell.log"
n=0
while :; do
  n=\$((n + 1))
  until [ -e "$WORK/go.\$n" ]; do sleep 0.05; done
  stty -g >"$WORK/stty.before"
  env -u DISPLAY -u WAYLAND_DISPLAY -u GYROGLYPHICON_DISPLAY bash -c 'echo \$\$ >"$WORK/pid"; exec "\$0"' "$PROGRAM" \
    <"$WORK/answers" >"$WORK/out" 2>"$WORK/err"
  echo \$? >"$WORK/status.tmp"
  stty -g >"$WORK/stty.after"
  mv "$WORK/status.tmp" "$WORK/status"
  printf '\033]2;after run %s\007' "\$n"
done
RUNS
  DISPLAY=$DISPLAY_NUMBER "$@" bash "$WORK/runs.sh" >"$WORK/terminal.log" 2>&1 &
  TERMINAL_PID=$!
  RUN=0
  wait_for 60 terminal_shown || fail "no terminal window: $(cat "$WORK/terminal.log")"
}

next_run() {
  RUN=$((RUN + 1))
  rm -f "$WORK/status" "$WORK/pid"
  touch "$WORK/go.$RUN"
  wait_for 30 test -s "$WORK/pid" || fail "run $RUN did not start"
}

# arm_colours: the colours the terminal shows arms 1 and 2 in.
picture_seen() { screenshot_colours && [ "$(pixels_of "${arm_colours[@]}")" -gt 200 ]; }
# The shell's screen as blank as before the run (it writes nothing there),
# but for the cursor: no image, and no image data shown as text.
shell_screen_blank() { screenshot_colours && [ "$(pixels_but 000000)" -lt 500 ]; }

# One run in the graphics terminal. $1: ctrl-s (output held) or stopped
# (the terminal's process stopped); $2: Escape (Esc, Esc) or a signal.
end_while_graphics_terminal_stalled() {
  local how=$1 ending=$2 ended=yes
  next_run
  wait_for 60 picture_seen || fail "no picture in run $RUN: $(cat "$WORK/err")"
  case $how in
    ctrl-s)
      key_in_terminal ctrl+s
      wait_for 10 title_frozen terminal_title || fail "Ctrl-S did not hold the output"
      ;;
    stopped) kill -STOP "$TERMINAL_PID" ;;
  esac
  case $ending in
    Escape)
      key_in_terminal Escape
      # Two keys, not one sequence.
      sleep 0.3
      key_in_terminal Escape
      ;;
    *) signal_program "$ending" ;;
  esac
  wait_for 10 program_ended || ended=no
  # Reading again, whether or not it ended.
  case $how in
    ctrl-s) key_in_terminal ctrl+q ;;
    stopped) kill -CONT "$TERMINAL_PID" ;;
  esac
  [ $ended = yes ] || fail "the program did not end while the terminal took nothing ($how, $ending)"
  check_ending "$ending"
  wait_for 10 title_says "after run $RUN" ||
    fail "the terminal was left inside a string after $how, $ending: title '$(terminal_title)'"
  wait_for 10 shell_screen_blank ||
    fail "the picture or its data was left on the shell's screen after $how, $ending: $(tr '\n' ' ' <"$WORK/colours.txt")"
}
