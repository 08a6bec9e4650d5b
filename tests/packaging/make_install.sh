# `make install` with PREFIX and DESTDIR: the programs and their data, built
# without the test tools, under the prefix inside DESTDIR, and nothing of
# Debian's own (its copyright file, changelog, lintian overrides).
# $1: the source tree; $2: a build tree for it (kept between runs).
set -euo pipefail
SOURCE=$(realpath "$1")
BUILD_TREE=$(realpath -m "$2")
mkdir -p "$BUILD_TREE"
STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
PREFIX=/opt/gyroglyphicon

fail() { echo "FAIL: $*" >&2; exit 1; }

env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SOURCE" --no-print-directory install \
  BUILD="$BUILD_TREE" JOBS=4 PREFIX="$PREFIX" DESTDIR="$STAGE" >"$BUILD_TREE/make-install.log" 2>&1 ||
  { tail -n 40 "$BUILD_TREE/make-install.log" >&2; fail "make install failed"; }

! grep -iE '^(GTest|GMock|benchmark)_DIR:' "$BUILD_TREE/CMakeCache.txt" ||
  fail "the install build looked for the test tools"

(cd "$STAGE" && find . -type f | sed 's|^\./|/|' | sort) >"$BUILD_TREE/installed"
outside=$(grep -v "^$PREFIX/" "$BUILD_TREE/installed" || true)
[ -z "$outside" ] || fail "installed outside DESTDIR$PREFIX: $outside"
for path in bin/gyroglyphicon bin/gyroglyphicon-render share/man/man6/gyroglyphicon.6.gz \
  share/man/man6/gyroglyphicon-render.6.gz share/doc/gyroglyphicon/LICENSE; do
  grep -qxF "$PREFIX/$path" "$BUILD_TREE/installed" || fail "not installed: $PREFIX/$path"
done
for kind in applications/.+\\.desktop metainfo/.+\\.metainfo\\.xml icons/hicolor/512x512/apps/.+\\.png; do
  grep -qE "^$PREFIX/share/$kind\$" "$BUILD_TREE/installed" || fail "not installed: $PREFIX/share/$kind"
done
debian_only=$(grep -E '/copyright$|/changelog\.Debian\.gz$|/lintian/' "$BUILD_TREE/installed" || true)
[ -z "$debian_only" ] || fail "Debian's own files installed: $debian_only"
grep -qx "Exec=$PREFIX/bin/gyroglyphicon --hold" "$STAGE$PREFIX"/share/applications/*.desktop ||
  fail "the desktop entry does not start $PREFIX/bin/gyroglyphicon --hold"
"$STAGE$PREFIX/bin/gyroglyphicon-render" --quiet --passes 1000 -o "$STAGE/picture.png" '3 n 2 2 3 40 7 12 0' ||
  fail "the installed replay tool does not run"
echo "make install: ok, $(wc -l <"$BUILD_TREE/installed") files under DESTDIR$PREFIX"
