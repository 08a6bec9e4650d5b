# No keyboard at all: no controlling terminal (a new session) and no display.
# The failure report is written and the program ends at once with status 1,
# as no key can come; input that ends first is reported as usual.
source "$(dirname "$0")/lib.bash"

report=$'Graphics error: Graphics hardware not detected\nPress any key to halt:'
ended="gyroglyphicon: standard input ended before every answer was given"
no_window="gyroglyphicon: no window: DISPLAY is not set"

# $1: the answers; $2: exit status; $3: standard output; $4: standard error.
run_case() {
  printf '%s' "$1" >"$WORK/answers"
  local status=0
  # timeout only turns a hang into a failure.
  # No way to any display, so that the reason on standard error is always
  # the same.
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR \
    timeout 60 setsid -w "$PROGRAM" <"$WORK/answers" >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" = "$2" ] || fail "exit status $status, not $2; error output: $(cat "$WORK/err")"
  [ "$(cat "$WORK/out")" = "$3" ] || fail "output '$(cat "$WORK/out")'"
  [ "$(cat "$WORK/err")" = "$4" ] || fail "error output '$(cat "$WORK/err")'"
}

run_case $'3\nn\n\n\n3\n3\n40\n2\n0\n' 1 "$report" "$no_window"
run_case $'3\nn\n' 2 "" "$ended"
echo "no keyboard: ok"
