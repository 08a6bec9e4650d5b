# A terminal that answers the program's query late, as one on a loaded
# machine or at the far end of a slow link does: its answer, 700 ms after
# the query, still decides how the picture is shown (kitty's images, sixel),
# not the cells. The terminal is a pseudo-terminal driven by fake_terminal.c.
source "$(dirname "$0")/lib.bash"

cc -O2 -o "$WORK/fake_terminal" "$(dirname "$0")/fake_terminal.c" -lutil || fail "cannot build fake_terminal"
printf '%s\n' "${PLAIN_ANSWERS[@]}" >"$WORK/answers"

# Each case: a name, the answer, the bytes that start its picture's image.
cases=(
  "kitty|"$'\e_Gi=31;OK\e\\\e[4;480;800t\e[?62;c'"|"$'\e_Ga=T'
  "sixel|"$'\e[4;480;800t\e[?62;4c'"|"$'\eP'
)

for case in "${cases[@]}"; do
  IFS='|' read -r name answer image_start <<<"$case"
  set +e
  "$WORK/fake_terminal" -o "$WORK/raw" -a "$answer" -d 700 -t 60 \
    -w "Esc stops" -k $'\e' -w "Esc closes" -k $'\e' -- \
    env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX -u STY -u GYROGLYPHICON_DISPLAY TERM=xterm-256color \
    bash -c 'exec "$0" <"$1" >"$2" 2>"$3"' "$PROGRAM" "$WORK/answers" "$WORK/out" "$WORK/err"
  status=$?
  set -e
  [ "$status" = 1 ] || fail "$name: the program's status $status: $(head -c 500 "$WORK/err")"
  grep -qE "$PLAIN_SUMMARY" "$WORK/out" || fail "$name: no summary line: $(cat "$WORK/out")"
  grep -qaF "$image_start" "$WORK/raw" || fail "$name: no image after a late answer: the picture was shown in cells"
done
echo "late terminal answer: ok"
