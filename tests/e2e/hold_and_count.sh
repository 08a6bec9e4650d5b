# After the summary line, the terminal is told where the drawing stopped and
# how to draw it again (not a log: standard error redirected gets nothing);
# with --hold the program then says "Press Enter to close." on the terminal
# and ends, with status 1, only at Enter. A --tempo it cannot follow ends it
# at once with status 2.
source "$(dirname "$0")/lib.bash"

# The count line is longer than the usual 100 columns.
PANE_COLUMNS=220
start_xvfb

title() { x_client xdotool getwindowname "$(window_id)" 2>/dev/null; }
stopped_at() { title | sed -nE 's/^GYROGLYPHICON — stopped at ([0-9,]+) passes — .*$/\1/p' | tr -d ,; }
title_stopped() { [ -n "$(stopped_at)" ]; }

# The program with arguments, for the pane's script, which gives it none.
with_arguments() {
  printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$PROGRAM" "$*" >"$WORK/with_arguments"
  chmod +x "$WORK/with_arguments"
  echo "$WORK/with_arguments"
}

# $1: the redirections of the program's streams.
draw_and_stop() {
  start_program_watched "$1" "DISPLAY=$DISPLAY_NUMBER"
  wait_for_prompt "Detail (>1)"
  type_answers "${PLAIN_ANSWERS[@]}"
  wait_for_window
  press Escape
  wait_for 10 title_stopped || fail "no stopped count in the title: '$(title)'"
  held=$(stopped_at)
  press Escape
}

program=$PROGRAM
PROGRAM=$(with_arguments --hold)
draw_and_stop ""
PROGRAM=$program
wait_for 10 pane_shows "Press Enter to close." || fail "--hold: no prompt"
line=$(pane | grep -E "$PLAIN_SUMMARY") || fail "--hold: no summary line"
pane | grep -qxF "gyroglyphicon: stopped at $held passes; gyroglyphicon-render --passes $held '$line' draws it again" ||
  fail "--hold: no count line for $held passes after '$line'"
pane | grep -A1 -xF "$line" | tail -n 1 | grep -q "^gyroglyphicon: stopped at" ||
  fail "the count line does not follow the summary line"
# Held: still there a while after the prompt, until Enter.
wait_for 1 program_ended && fail "--hold: the program ended without Enter"
press a b Escape
wait_for 1 program_ended && fail "--hold: a key other than Enter ended it"
press Enter
wait_for_end
[ "$(status)" = 1 ] || fail "--hold: exit status $(status)"
assert_terminal_restored

# Standard error in a file: the summary line alone, nothing held.
draw_and_stop "2>$WORK/err"
wait_for_end
[ "$(status)" = 1 ] || fail "redirected: exit status $(status)"
pane | grep -qE "$PLAIN_SUMMARY" || fail "redirected: no summary line"
[ ! -s "$WORK/err" ] || fail "redirected standard error got '$(cat "$WORK/err")'"
pane_shows "Press Enter" && fail "held without --hold"

setsid -w "$PROGRAM" --tempo fast >"$WORK/out" 2>"$WORK/err" </dev/null && echo 0 >"$WORK/status" ||
  echo $? >"$WORK/status"
[ "$(status)" = 2 ] || fail "--tempo fast: exit status $(status)"
grep -qF "gyroglyphicon: --tempo takes passes a second" "$WORK/err" || fail "--tempo fast: '$(cat "$WORK/err")'"
[ ! -s "$WORK/out" ] || fail "--tempo fast wrote '$(cat "$WORK/out")'"
echo "hold and count: ok"
