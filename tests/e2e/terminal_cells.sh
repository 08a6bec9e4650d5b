# No window: the picture in coloured cells of the terminal (here tmux, which
# passes no images on), the drawing's pass count in the title, Esc, Esc, the
# summary line, and the terminal as it was found. A GYROGLYPHICON_DISPLAY
# that names nothing is told, and the choice made as without it.
source "$(dirname "$0")/lib.bash"

start_program_watched "2>$WORK/err" "env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=sixels"
wait_for_prompt "Detail (>1)"
tmux -L "$TMUX_SOCKET" select-pane -T gyro-test-pane
type_answers "${PLAIN_ANSWERS[@]}"

colour_cells() { tmux -L "$TMUX_SOCKET" capture-pane -p -e >"$WORK/cells.txt"; cat "$WORK/cells.txt"; }
# A lit pixel: a foreground other than black and the background's black.
lit_cells() { colour_cells | grep -o $'\e\\[[0-9;]*m▀' | grep -cvE $'\e\\[(0;)?30(;40)?m▀|\e\\[40m▀' || true; }
picture_lit() { [ "$(lit_cells)" -gt 0 ]; }
title_says() { case "$(pane_flag pane_title)" in *"$1"*) return 0 ;; *) return 1 ;; esac; }

wait_for 30 picture_lit || fail "no lit cell in the picture: $(head -c 600 "$WORK/cells.txt" | cat -v)"
# Two pixels to a cell at the pane's 4:3, above the bottom row that tmux
# leaves for the count: 100 x 29 cells hold 72 x 54 pixels.
[ "$(pane | head -n 1 | grep -o '▀' | wc -l)" = 72 ] || fail "the picture is not 72 cells wide"
[ "$(pane | grep -c '▀')" = 27 ] || fail "the picture is not 27 rows high"
wait_for 10 title_says "passes — unpaced (−/+) — Esc stops" || fail "title '$(pane_flag pane_title)'"
bottom_row_counts() { pane | tail -n 1 | grep -qE '^[0-9,]+ passes — unpaced \(−/\+\) — Esc stops *$'; }
wait_for 10 bottom_row_counts || fail "no count on the bottom row: '$(pane | tail -n 1)'"

press Escape
wait_for 10 title_says "stopped at" || fail "title '$(pane_flag pane_title)' after Esc"
bottom_row_stopped() { pane | tail -n 1 | grep -qE '^stopped at [0-9,]+ passes — s saves — Esc closes *$'; }
wait_for 10 bottom_row_stopped || fail "the bottom row after Esc: '$(pane | tail -n 1)'"
program_ended && fail "ended at the first Esc"
picture_lit || fail "the still picture went away"
press Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
assert_terminal_restored
assert_screen_restored
pane_shows "3 n 2 2 3" || fail "no summary line"
pane | grep -q '▀' && fail "cells of the picture left on the screen"
[ "$(pane_flag pane_title)" = gyro-test-pane ] || fail "title not given back: '$(pane_flag pane_title)'"
[ "$(cat "$WORK/err")" = "gyroglyphicon: GYROGLYPHICON_DISPLAY=sixels is none of window, terminal, kitty, sixel, cells: choosing by itself" ] ||
  fail "error output '$(cat "$WORK/err")'"
echo "terminal cells: ok"
