# No window: the picture in xterm as a VT340 (sixel) while the terminal takes
# nothing more, its output held by Ctrl-S or xterm itself stopped. Esc, Esc
# and the ending signals end the program meanwhile, with the status, the
# summary line and the modes kept; once xterm reads again it is in its
# ground state and no image is left, also after a signal that kills at once
# in the middle of an image.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/graphics_terminal.bash"
source "$(dirname "$0")/stalled_terminal.bash"
trap 'stop_terminal; cleanup' EXIT

start_xvfb
TERMINAL_CLASS=XTerm
# Blue and green as xterm reads sixel's whole percentages.
arm_colours=(0000ab 00ab00)
start_runs_in_graphics_terminal xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' \
  -xrm 'XTerm*numColorRegisters: 256' -bg black -fg white -geometry 120x50 -title gyro-test-xterm -e

end_while_graphics_terminal_stalled ctrl-s Escape
end_while_graphics_terminal_stalled ctrl-s TERM
end_while_graphics_terminal_stalled stopped HUP
end_while_graphics_terminal_stalled stopped USR1
echo "terminal stalled, sixel: ok"
