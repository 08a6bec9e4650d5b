#!/bin/bash
# Lines drawn by worker processes (-j), killed from outside: a worker killed
# mid-line leaves no temporary file (the parent removes it), and once the
# parent itself is killed the workers end and remove theirs.
set -u
render=$1
directory=$(mktemp -d)
messages=$(mktemp)
started=()
cleanup() {
  # Only what this test started, should a check have failed with them alive.
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$directory" "$messages"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; ls -A "$directory"; failed=1; }

# Waits up to $1 seconds for the command in the rest of the arguments.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}
temporary_files() { find "$directory" -maxdepth 1 -name '.gyro-*' | wc -l; }
has_temporary_files() { [ "$(temporary_files)" -eq "$1" ]; }
# The children of a process, from /proc: no procps needed.
children_of() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    awk -v parent="$1" '{ sub(/^.*\) /, ""); if ($2 == parent) print FILENAME }' "$stat" 2>/dev/null
  done | sed 's|/proc/\([0-9]*\)/stat|\1|'
}
alive() { kill -0 "$1" 2>/dev/null && [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" != Z ]; }
all_ended() {
  local pid
  for pid in "$@"; do alive "$pid" && return 1; done
  return 0
}

printf '1 n 2 2 1 2 0\n2 n 2 2 2 3 5 1\n1 n 3 3 1 2 4\n' >"$directory/lines"

# $1: what the caller did with SIGTERM first ("-" for its default, "" to
# ignore it, as a caller may: the workers must end with their parent anyway).
kill_a_worker_then_the_parent() {
  ( trap "$1" TERM; exec "$render" -j 3 --passes 1000000000000 -o "$directory/p.png" <"$directory/lines" 2>"$messages" ) &
  local parent=$!
  started+=("$parent")
  wait_for 30 has_temporary_files 3 || fail "the three workers did not begin their files"
  local workers
  mapfile -t workers < <(children_of "$parent")
  started+=("${workers[@]}")
  [ "${#workers[@]}" -eq 3 ] || fail "${#workers[@]} workers, not 3"

  kill -KILL "${workers[0]}"
  wait_for 10 has_temporary_files 2 || fail "the killed worker's temporary file is left"

  kill -KILL "$parent"
  wait "$parent" 2>/dev/null
  wait_for 20 all_ended "${workers[@]:1}" || fail "the workers go on without their parent"
  wait_for 10 has_temporary_files 0 || fail "the workers left their temporary files"
}

kill_a_worker_then_the_parent -
kill_a_worker_then_the_parent ""
exit $failed
