# The tempo in the real window: at 1 k passes a second the title's count
# never runs ahead of it (3 s after the last answer at most 3,000 and a
# frame's passes) nor far behind (3 s after the window shows, at least
# 2,000: a loaded machine must not fail this; exact rates are the
# benchmark's); + raises the rate. s in the still picture saves it: the
# title names the file, the end says it again, and its bytes are the
# replay tool's at the stopped count, as is what the window shows. The same
# in the terminal picture; a read-only directory is said, nothing is saved,
# and Esc still ends it.
source "$(dirname "$0")/lib.bash"

RENDER="$(dirname "$PROGRAM")/gyroglyphicon-render"
PANE_COLUMNS=220
start_xvfb

title() { x_client xdotool getwindowname "$(window_id)" 2>/dev/null; }
drawn() { title | sed -nE 's/^GYROGLYPHICON — ([0-9,]+) passes — .* — Esc stops$/\1/p' | tr -d ,; }
stopped_at() { title | sed -nE 's/^GYROGLYPHICON — stopped at ([0-9,]+) passes — .* — Esc closes$/\1/p' | tr -d ,; }
title_stopped() { [ -n "$(stopped_at)" ]; }
title_says() { case "$(title)" in *"$1"*) return 0 ;; *) return 1 ;; esac; }
with_separators() { echo "$1" | rev | sed -E 's/([0-9]{3})/\1,/g; s/,$//' | rev; }
now_ms() { date +%s%3N; }
sleep_until_ms() {
  local left=$(($1 - $(now_ms)))
  [ "$left" -gt 0 ] && sleep "$((left / 1000)).$(printf %03d $((left % 1000)))"
  return 0
}

# The program started in directory $1 with the arguments after it, for the
# pane's script, which gives it none.
program_in() {
  local directory=$1
  shift
  printf '#!/bin/sh\ncd "%s" && exec "%s" %s "$@"\n' "$directory" "$PROGRAM" "$*" >"$WORK/program_in"
  chmod +x "$WORK/program_in"
  echo "$WORK/program_in"
}

# $1: the file the still picture was saved to (the title's); checks it is
# the replay tool's picture of the summary line at the stopped count.
assert_saved_as_the_replay_draws() {
  local saved=$1 count=$2 line
  line=$(pane | grep -E "$PLAIN_SUMMARY") || fail "no summary line"
  [ "$(basename "$saved")" = "gyroglyphicon-${line// /_}-$count.png" ] || fail "saved as $(basename "$saved")"
  [ -f "$saved" ] || fail "no file $saved"
  "$RENDER" --quiet --passes "$count" -o "$WORK/replayed.png" "$line" || fail "the replay tool failed"
  cmp -s "$saved" "$WORK/replayed.png" || fail "$saved differs from gyroglyphicon-render --passes $count '$line'"
  pane | grep -qxF "gyroglyphicon: saved $(basename "$saved")" || fail "the end does not name the file"
}

mkdir -p "$WORK/pictures"
program=$PROGRAM
PROGRAM=$(program_in "$WORK/pictures" --tempo 1k)
start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
PROGRAM=$program
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
answered=$(now_ms)
wait_for_window
shown=$(now_ms)
wait_for 10 title_says "1 k/s (−/+)" || fail "no tempo in the title: '$(title)'"
sleep_until_ms $((answered + 3000))
early=$(drawn)
[ -n "$early" ] && [ "$early" -le 3016 ] || fail "at 1 k/s, $early passes 3 s after the last answer"
sleep_until_ms $((shown + 3000))
late=$(drawn)
[ -n "$late" ] && [ "$late" -ge 2000 ] || fail "at 1 k/s, only $late passes 3 s after the window showed"

press_in_window plus
wait_for 10 title_says "4 k/s (−/+)" || fail "+ did not raise the tempo: '$(title)'"
from=$(drawn)
started=$(now_ms)
sleep_until_ms $((started + 2000))
to=$(drawn)
rate=$(((to - from) * 1000 / ($(now_ms) - started)))
[ "$rate" -ge 2000 ] || fail "at 4 k/s, $rate passes a second"

press_in_window Escape
wait_for 10 title_stopped || fail "no stopped count: '$(title)'"
count=$(stopped_at)
press_in_window s
wait_for 10 title_says "saved gyroglyphicon-" || fail "s: '$(title)'"
saved="$WORK/pictures/$(title | sed -nE 's/.* — saved (gyroglyphicon-[^ ]+\.png) — .*/\1/p')"
x_client import -window "$(window_id)" "$WORK/shown.png" || fail "could not capture the window"
press_in_window Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
assert_saved_as_the_replay_draws "$saved" "$count"
# The window shows the picture it saved: each frame while drawing showed
# only what had changed, and together they must make the whole.
convert "$WORK/shown.png" -sample '640x480!' "$WORK/shown_640.png" || fail "could not read the capture"
differing=$(compare -metric AE "$WORK/shown_640.png" "$saved" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the window showed $differing pixels other than the saved picture's"
echo "tempo: $early passes 3 s after the answers, $late 3 s after the window, $rate a second at 4 k/s"

# The terminal picture: s saves there too.
rm -f "$WORK/pictures"/*
PROGRAM=$(program_in "$WORK/pictures" --tempo 4k)
start_program_watched "" "env -u DISPLAY -u WAYLAND_DISPLAY GYROGLYPHICON_DISPLAY=cells"
PROGRAM=$program
pane_title_says() { case "$(pane_flag pane_title)" in *"$1"*) return 0 ;; *) return 1 ;; esac; }
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for 10 pane_title_says "4 k/s (−/+)" || fail "terminal: title '$(pane_flag pane_title)'"
bottom_row_paced() { pane | tail -n 1 | grep -qE '^[0-9,]+ passes — 4 k/s \(−/\+\) — Esc stops'; }
wait_for 10 bottom_row_paced || fail "terminal: bottom row '$(pane | tail -n 1)'"
past_a_thousand() { pane | tail -n 1 | grep -qE '^[0-9]+,[0-9]{3} passes'; }
wait_for 10 past_a_thousand || fail "terminal: no count past 1,000 on the bottom row: '$(pane | tail -n 1)'"
press Escape
wait_for 10 pane_title_says "s saves" || fail "terminal: title '$(pane_flag pane_title)' after Esc"
count=$(pane_flag pane_title | sed -nE 's/.*stopped at ([0-9,]+) passes.*/\1/p' | tr -d ,)
press s
wait_for 10 pane_title_says "saved gyroglyphicon-" || fail "terminal s: title '$(pane_flag pane_title)'"
# tmux cuts titles short: the bottom row says it too.
bottom_row_says() { pane | tail -n 1 | grep -qF -- "$1"; }
wait_for 10 bottom_row_says "stopped at $(with_separators "$count") passes — saved gyroglyphicon-" ||
  fail "terminal s: bottom row '$(pane | tail -n 1)'"
press Escape
wait_for_end
saved=$(ls "$WORK/pictures"/*.png)
assert_saved_as_the_replay_draws "$saved" "$count"

# A read-only directory: said in the title and at the end, nothing saved,
# and the still picture waits for Esc as ever.
mkdir -p "$WORK/read-only"
cat >"$WORK/read_only_program" <<RUN
#!/bin/sh
exec unshare --map-root-user --mount sh -c 'mount -t tmpfs -o ro none "$WORK/read-only" && cd "$WORK/read-only" && exec "$PROGRAM"'
RUN
chmod +x "$WORK/read_only_program"
PROGRAM="$WORK/read_only_program"
start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
PROGRAM=$program
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_window
press_in_window Escape
wait_for 10 title_stopped || fail "read-only: no stopped count: '$(title)'"
press_in_window s
wait_for 10 title_says "not saved: Read-only file system" || fail "read-only: '$(title)'"
wait_for 1 program_ended && fail "read-only: the failure ended the program"
press_in_window Escape
wait_for_end
[ "$(status)" = 1 ] || fail "read-only: exit status $(status)"
pane | grep -qE "^gyroglyphicon: could not save gyroglyphicon-.*\.png: Read-only file system$" ||
  fail "read-only: the end does not say the failure"
[ -z "$(ls -A "$WORK/read-only")" ] || fail "read-only: something was left: $(ls -A "$WORK/read-only")"
echo "tempo and save: ok"
