# Answers from a file and the summary line into a file: the file holds exactly
# that line, and Esc still comes from the terminal and the window.
source "$(dirname "$0")/lib.bash"

start_xvfb
printf '2\ny\n-3\n\n\n1\n1\n7\n7\n0\n' >"$WORK/answers"
start_program "<$WORK/answers >$WORK/out" "DISPLAY=$DISPLAY_NUMBER"
wait_for_window
sleep 0.3
press Escape
sleep 0.3
press_in_window Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
[ "$(cat "$WORK/out")" = "2 y -3 2 2 1 7 0" ] || fail "output file holds '$(cat "$WORK/out")'"
[ "$(wc -l <"$WORK/out")" = 1 ] || fail "output is not one line"
assert_terminal_restored
echo "redirected streams: ok"
