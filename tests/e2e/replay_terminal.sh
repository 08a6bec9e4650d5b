# The replay tool's --terminal: the drawing shown live in the terminal (here
# tmux's cells), Esc stops it and a second Esc removes it; then the message
# where it stopped, the file as it stood, the terminal as it was found.
source "$(dirname "$0")/lib.bash"

RENDER="$(dirname "$PROGRAM")/gyroglyphicon-render"
cat >"$WORK/render.sh" <<RENDER
exec "$RENDER" --terminal -o "$WORK/picture.png" "3 n 2 2 3 28 37 3 0"
RENDER
chmod +x "$WORK/render.sh"
PROGRAM="$WORK/render.sh"

picture_up() { [ "$(pane | grep -o '▀' | wc -l)" -gt 100 ]; }
title_says() { case "$(pane_flag pane_title)" in *"$1"*) return 0 ;; *) return 1 ;; esac; }

start_program_watched "2>$WORK/err" "env -u DISPLAY -u WAYLAND_DISPLAY -u GYROGLYPHICON_DISPLAY"
wait_for 30 picture_up || fail "no picture in the terminal: $(cat "$WORK/err")"
wait_for 10 title_says "passes — unpaced (−/+) — Esc stops" || fail "title '$(pane_flag pane_title)'"
press Escape
wait_for 10 title_says "stopped at" || fail "title '$(pane_flag pane_title)' after Esc"
program_ended && fail "ended at the first Esc"
press Escape
wait_for_end
[ "$(status)" = 0 ] || fail "exit status $(status): $(cat "$WORK/err")"
assert_terminal_restored
assert_screen_restored
pane | grep -q '▀' && fail "the picture was left on the screen"
grep -q "stopped by Esc at [0-9]* passes" "$WORK/err" || fail "no message where it stopped: $(cat "$WORK/err")"
[ -s "$WORK/picture.png" ] || fail "no picture file"
echo "replay in the terminal: ok"
