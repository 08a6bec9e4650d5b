# The program's two arguments, --help and --version, each answered on
# standard output with status 0, a failed write told; any other argument is
# ignored and the program runs as ever. No terminal and no display here.
source "$(dirname "$0")/lib.bash"

# $1...: the arguments; runs the program detached from any terminal, its
# streams in files.
run_detached() {
  setsid -w env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null &&
    echo 0 >"$WORK/status" || echo $? >"$WORK/status"
}

run_detached --help
[ "$(status)" = 0 ] || fail "--help: exit status $(status)"
grep -qF "man 6 gyroglyphicon" "$WORK/out" || fail "--help does not point at the manual page: $(cat "$WORK/out")"
[ ! -s "$WORK/err" ] || fail "--help wrote on standard error: $(cat "$WORK/err")"

run_detached --verbose --version --help
[ "$(status)" = 0 ] || fail "--version: exit status $(status)"
grep -qxE "gyroglyphicon [0-9][0-9.]*" "$WORK/out" || fail "--version wrote '$(cat "$WORK/out")'"

for output in /dev/full closed; do
  if [ "$output" = closed ]; then
    setsid -w "$PROGRAM" --help >&- 2>"$WORK/err" </dev/null && echo 0 >"$WORK/status" || echo $? >"$WORK/status"
  else
    setsid -w "$PROGRAM" --help >"$output" 2>"$WORK/err" </dev/null && echo 0 >"$WORK/status" ||
      echo $? >"$WORK/status"
  fi
  [ "$(status)" = 2 ] || fail "--help to $output: exit status $(status), not 2"
  grep -qE "^gyroglyphicon: could not write to standard output: .+$" "$WORK/err" ||
    fail "--help to $output: standard error holds '$(cat "$WORK/err")'"
done

# Any other argument: the program runs, here to the end of its (empty) input.
run_detached --frobnicate 3
[ "$(status)" = 2 ] || fail "--frobnicate: exit status $(status), not the end of input's 2"
grep -qF "standard input ended" "$WORK/err" || fail "--frobnicate: standard error holds '$(cat "$WORK/err")'"
[ ! -s "$WORK/out" ] || fail "--frobnicate wrote '$(cat "$WORK/out")'"
echo "arguments: ok"
