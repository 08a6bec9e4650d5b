# Long and strange answers to the real program, piped from a file and typed
# in the terminal: NUL bytes, CR LF line ends, UTF-8 characters at the Y/N
# prompt, thirty digits, and lines of megabytes. Each gives the documented
# result, and the megabytes leave the program's peak memory where a plain
# run leaves it.
source "$(dirname "$0")/lib.bash"

start_xvfb
# Thirty digits keep their low 16 bits (2770); each byte of é and €, the NUL
# and the CR are rejected answers to the Y/N prompt.
printf '123456789012345678901234567890\r\n\303\251\342\202\254\0n\r\n\r\n\r\n1\r\n1\r\n7\r\n7\r\n0\r\n' >"$WORK/strange"
line='2770 n 2 2 1 7 0'

peak_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$(cat "$WORK/pid")/status"; }

# Runs the program on answers from $1 to the summary line; leaves its peak
# memory in $peak.
run_piped() {
  start_program_watched "<$1 >$WORK/out" "DISPLAY=$DISPLAY_NUMBER"
  wait_for 60 window_shown || fail "no window for $1"
  # Taken with the picture held, when the window has all it needs.
  press Escape
  sleep 0.5
  peak=$(peak_kb)
  [ -n "$peak" ] || fail "no peak memory for $1"
  press Escape
  wait_for_end
  [ "$(status)" = 1 ] || fail "$1: exit status $(status)"
  [ "$(cat "$WORK/out")" = "$line" ] || fail "$1: output '$(cat "$WORK/out")'"
  assert_terminal_restored
  assert_screen_restored
}

run_piped "$WORK/strange"
plain_peak=$peak

# 32 MiB of letters as the detail (dropped as not a number), then 8 MiB of
# them at the Y/N prompt (each one rejected, the prompt written again).
{
  head -c $((32 << 20)) /dev/zero | tr '\0' 'x'
  printf '\n123456789012345678901234567890\n'
  head -c $((8 << 20)) /dev/zero | tr '\0' 'x'
  printf '\nn\n\n\n1\n1\n7\n7\n0\n'
} >"$WORK/long"
run_piped "$WORK/long"
growth=$((peak - plain_peak))
[ "$growth" -lt 4096 ] || fail "40 MiB of answers raised the peak memory by $growth KiB"

# Typed: the terminal's bytes for the same answers (C-@ types a NUL).
start_program_watched ">$WORK/out" "DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "Detail (>1)"
press -l 123456789012345678901234567890
press C-m C-j
wait_for_prompt "Angle offset (Y/N)"
press -l 'é€'
press C-@ n C-m C-j
for answer in "" "" 1 1 7 7 0; do press -l "$answer"; press C-m C-j; done
wait_for_window
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "typed: exit status $(status)"
[ "$(cat "$WORK/out")" = "$line" ] || fail "typed: output '$(cat "$WORK/out")'"
assert_terminal_restored
assert_screen_restored
echo "strange input: ok; 40 MiB of answers: peak memory $peak KiB against $plain_peak KiB"
