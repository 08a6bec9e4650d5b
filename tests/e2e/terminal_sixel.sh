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
check_picture_run 200 gyro-test-xterm
echo "terminal sixel: ok"
