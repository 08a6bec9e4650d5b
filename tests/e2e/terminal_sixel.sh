# No window: the picture in xterm as a VT340, which speaks sixel. Answers
# typed, the picture seen in a screenshot of the terminal's window in the
# palette's colours only, the pass count in the title, Esc, Esc, the summary
# line, the terminal's modes and title as they were, no image left.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/graphics_terminal.bash"
trap 'stop_terminal; cleanup' EXIT

start_xvfb
TERMINAL_CLASS=XTerm
# 120 x 50 cells of 6 x 13 pixels: 720 x 650, room for the picture at scale 1.
start_in_graphics_terminal xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
  -bg black -fg white -geometry 120x50 -title gyro-test-xterm -e
sleep 0.5
type_answers_in_terminal "${PLAIN_ANSWERS[@]}"

# Arms 1 and 2 in blue and green on black, as xterm reads sixel's whole
# percentages: 0xAA is 67 %, shown as 0xAB.
arm_colours=(0000ab 00ab00)
picture_seen() { screenshot_colours && [ "$(pixels_of "${arm_colours[@]}")" -gt 200 ]; }
wait_for 60 picture_seen || fail "no picture in the terminal: $(head -n 5 "$WORK/colours.txt"); $(cat "$WORK/err")"
# Nothing blended: the palette's colours and the white of xterm's cursor or
# text at most.
[ "$(pixels_but 000000 "${arm_colours[@]}" ffffff)" = 0 ] || fail "colours outside the palette: $(cat "$WORK/colours.txt")"
wait_for 10 title_says "passes — Esc stops" || fail "title '$(terminal_title)'"

key_in_terminal Escape
wait_for 10 title_says "stopped at" || fail "title '$(terminal_title)' after Esc"
program_ended && fail "ended at the first Esc"
key_in_terminal Escape
wait_for_end 30
[ "$(status)" = 1 ] || fail "exit status $(status)"
assert_terminal_restored
grep -q '^3 n 2 2 3 ' "$WORK/out" || fail "no summary line: $(cat "$WORK/out")"
[ ! -s "$WORK/err" ] || fail "error output: $(cat "$WORK/err")"
wait_for 10 title_says gyro-test-xterm || fail "title not given back: '$(terminal_title)'"
screenshot_colours
[ "$(pixels_of "${arm_colours[@]}")" = 0 ] || fail "the picture was left in the terminal"
echo "terminal sixel: ok"
