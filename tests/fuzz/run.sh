#!/usr/bin/env bash
# Builds the dialogue fuzzer with clang in $1 and runs it for $2 seconds,
# from the kept corpus (tests/fuzz/corpus, only read) and what earlier runs
# found ($1/corpus). Fails on a crash, a sanitizer report, a hang or a leak;
# the input that did it is left in $1/artifacts. Prints how many inputs ran.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=$2

command -v clang++ >/dev/null || { echo "clang++ is needed (tools/install-deps test)" >&2; exit 1; }
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
status=0
# Ten seconds per input is ample (a run takes well under a millisecond): a
# dialogue that spins on finite input is a hang.
"$build/dialogue_fuzz" "$build/corpus" "$here/corpus" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "FAIL: the fuzzer stopped with status $status; the input is in $build/artifacts" >&2
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "dialogue fuzzer: $runs inputs in ${seconds} s, no fault; corpus $(ls "$build/corpus" | wc -l) + $(ls "$here/corpus" | wc -l) files"
