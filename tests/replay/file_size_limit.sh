#!/bin/bash
# Past the file size limit (ulimit -f) the render fails like any failed
# write: one message naming the file, status 1, no file and no temporary
# file left, instead of a death by SIGXFSZ in the middle of the file.
set -u
render=$1
directory=$(mktemp -d)
messages=$(mktemp)
trap 'rm -rf "$directory" "$messages"' EXIT

(ulimit -f 4; exec "$render" --passes 200000 --scale 8 -o "$directory/big.png" "3 n 2 2 3 40 7 12 5") 2>"$messages"
status=$?
failed=0
if [ "$status" -ne 1 ]; then echo "status $status, not 1"; failed=1; fi
expected="gyroglyphicon-render: line 1: cannot write '$directory/big.png': File too large"
if [ "$(cat "$messages")" != "$expected" ]; then
  echo "standard error was:"; cat "$messages"; echo "expected: $expected"; failed=1
fi
if [ -n "$(ls -A "$directory")" ]; then echo "left behind:"; ls -A "$directory"; failed=1; fi
# The same for an animation, written frame by frame.
(ulimit -f 4; exec "$render" --passes 200000 --frames 5 --scale 8 -o "$directory/big.gif" "3 n 2 2 3 40 7 12 5") 2>"$messages"
status=$?
if [ "$status" -ne 1 ]; then echo "GIF: status $status, not 1"; failed=1; fi
expected="gyroglyphicon-render: line 1: cannot write '$directory/big.gif': File too large"
if [ "$(cat "$messages")" != "$expected" ]; then
  echo "GIF: standard error was:"; cat "$messages"; echo "expected: $expected"; failed=1
fi
if [ -n "$(ls -A "$directory")" ]; then echo "GIF: left behind:"; ls -A "$directory"; failed=1; fi
# And without the limit the same render works: the limit was what failed.
if ! "$render" --passes 200000 --scale 8 -o "$directory/big.png" "3 n 2 2 3 40 7 12 5" 2>"$messages"; then
  echo "without the limit:"; cat "$messages"; failed=1
fi
exit $failed
