# Both programs as the package installs them (unpacked by build_deb.sh): a
# picture drawn in the window and ended with Esc, and its summary line drawn
# again by the replay tool.
# $1: the package's build tree.
ROOT=$(realpath "$1")/root
source "$(dirname "$0")/../e2e/lib.bash" "$ROOT/usr/games/gyroglyphicon"

start_xvfb
start_program_watched "" "DISPLAY=$DISPLAY_NUMBER"
wait_for_prompt "Detail (>1)"
type_answers "${PLAIN_ANSWERS[@]}"
wait_for_window
press Escape Escape
wait_for_end
[ "$(status)" = 1 ] || fail "exit status $(status)"
line=$(pane | grep -E '^3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0$' | tail -n 1) || fail "no summary line"

"$ROOT/usr/games/gyroglyphicon-render" --quiet --passes 200000 -o "$WORK/picture.png" "$line" ||
  fail "the replay tool could not draw '$line'"
read -r format width height colours < <(identify -format '%m %w %h %k\n' "$WORK/picture.png")
[ "$format $width $height" = "PNG 640 480" ] || fail "picture is $format ${width}x$height"
[ "$colours" -ge 2 ] || fail "picture of '$line' is one colour"
# A gallery of it, with the web page the package installs beside its index
# (the tool finds it from where it stands, the package unpacked anywhere).
"$ROOT/usr/games/gyroglyphicon-render" --quiet --passes 1000 --gallery "$WORK/gallery" "$line" 2>"$WORK/gallery.err" ||
  fail "the replay tool could not make a gallery of '$line'"
[ ! -s "$WORK/gallery.err" ] || fail "the gallery: $(cat "$WORK/gallery.err")"
cmp -s "$ROOT/usr/share/gyroglyphicon/gyroglyphicon.html" "$WORK/gallery/gyroglyphicon.html" ||
  fail "the gallery holds no copy of the installed web page"
echo "unpacked programs: ok, '$line' drawn again and in a gallery"
