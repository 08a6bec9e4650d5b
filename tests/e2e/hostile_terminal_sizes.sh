# Terminals that claim a text area no screen has: in answer to the size
# query (kitty's and sixel's), or as the kernel's window size. The program
# and the replay tool's --terminal draw anyway, fitted to the cells, within
# a bounded memory, and end at Esc, Esc as always: the summary line, the
# replay's message, nothing on standard error. The terminal is a
# pseudo-terminal driven by fake_terminal.c.
source "$(dirname "$0")/lib.bash"

cc -O2 -o "$WORK/fake_terminal" "$(dirname "$0")/fake_terminal.c" -lutil || fail "cannot build fake_terminal"
RENDER="$(dirname "$PROGRAM")/gyroglyphicon-render"
printf '%s\n' "${PLAIN_ANSWERS[@]}" >"$WORK/answers"

kitty_ok=$'\e_Gi=31;OK\e\\'
sixel_attributes=$'\e[?62;4c'
# Each case: a name, the window size (columns, rows and pixels), the answer.
cases=(
  "kitty_answer|100,30,0,0|${kitty_ok}"$'\e[4;99999999;99999999t\e[?62;c'
  "sixel_answer|100,30,0,0|"$'\e[4;2147483647;2147483647t'"${sixel_attributes}"
  "kitty_kernel|100,30,65535,65535|${kitty_ok}"$'\e[?62;c'
  "sixel_kernel|100,30,65535,65535|${sixel_attributes}"
)

# Runs $3... in the fake terminal of size $1 answering $2, Esc at each title.
in_fake_terminal() {
  local size=$1 answer=$2
  shift 2
  "$WORK/fake_terminal" -o "$WORK/raw" -s "$size" -a "$answer" -t 60 -m 1024 \
    -w "Esc stops" -k $'\e' -w "Esc closes" -k $'\e' -- \
    env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX -u STY -u GYROGLYPHICON_DISPLAY TERM=xterm-256color "$@"
}

# A sixel image's size as it says it, "width;height": 100 x 30 cells at 8 x
# 16 pixels, one row kept free, are 800 x 464, the surface halved.
check_sixel_size() {
  local sizes
  sizes=$(grep -ao '"1;1;[0-9]*;[0-9]*' "$WORK/raw" | sed 's/^"1;1;//' | sort -u)
  [ "$sizes" = "320;240" ] || fail "$1: sixel images of $(echo $sizes) pixels"
}

for case in "${cases[@]}"; do
  IFS='|' read -r name size answer <<<"$case"

  set +e
  in_fake_terminal "$size" "$answer" bash -c 'exec "$0" <"$1" >"$2" 2>"$3"' \
    "$PROGRAM" "$WORK/answers" "$WORK/out" "$WORK/err"
  status=$?
  set -e
  [ "$status" = 1 ] || fail "$name: the program's status $status: $(head -c 500 "$WORK/err")"
  grep -qE "$PLAIN_SUMMARY" "$WORK/out" || fail "$name: no summary line: $(cat "$WORK/out")"
  [ ! -s "$WORK/err" ] || fail "$name: error output: $(head -c 500 "$WORK/err")"
  case $name in sixel_*) check_sixel_size "$name" ;; esac

  set +e
  in_fake_terminal "$size" "$answer" bash -c 'exec "$0" --terminal -o "$1" "3 n 2 2 3 28 37 3 0" 2>"$2"' \
    "$RENDER" "$WORK/picture.png" "$WORK/err"
  status=$?
  set -e
  [ "$status" = 0 ] || fail "$name: the replay tool's status $status: $(head -c 500 "$WORK/err")"
  grep -q "stopped by Esc at [0-9]* passes" "$WORK/err" || fail "$name: replay: $(head -c 500 "$WORK/err")"
  [ -s "$WORK/picture.png" ] || fail "$name: replay: no picture file"
  case $name in sixel_*) check_sixel_size "$name, replay" ;; esac
  rm -f "$WORK/picture.png"
done
echo "hostile terminal sizes: ok"
