# The Debian package as `make deb` builds it: lintian finds no error in it,
# it holds the programs, manual pages, desktop entry, icon, AppStream
# metadata, licence, copyright and changelog where Debian wants them, its
# dependencies are found by apt, and the programs' libraries resolve.
# $1: the source tree; $2: the build tree for the package (kept between runs).
set -euo pipefail
SOURCE=$(realpath "$1")
DEB_BUILD=$(realpath -m "$2")
mkdir -p "$DEB_BUILD"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The Makefile's own rule; the job server of a make around ctest is not ours.
rm -f "$DEB_BUILD"/gyroglyphicon_*.deb
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SOURCE" --no-print-directory deb \
  DEB_BUILD="$DEB_BUILD" JOBS=4 >"$DEB_BUILD/make-deb.log" 2>&1 ||
  { tail -n 40 "$DEB_BUILD/make-deb.log" >&2; fail "make deb failed"; }
debs=("$DEB_BUILD"/gyroglyphicon_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "make deb made no single package: ${debs[*]}"
deb=${debs[0]}

lintian --fail-on error "$deb" || fail "lintian reports errors"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = gyroglyphicon ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
depended_on() { field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$1"; }
for dependency in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libgif7 libtinfo6; do
  depended_on "$dependency" || fail "no dependency on $dependency: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$DEB_BUILD/contents"
app_id=$(sed -n 's|^/usr/share/metainfo/\(.*\)\.metainfo\.xml$|\1|p' "$DEB_BUILD/contents")
[ -n "$app_id" ] || fail "no AppStream metadata in /usr/share/metainfo"
for path in /usr/games/gyroglyphicon /usr/games/gyroglyphicon-render \
  /usr/share/man/man6/gyroglyphicon.6.gz /usr/share/man/man6/gyroglyphicon-render.6.gz \
  "/usr/share/applications/$app_id.desktop" "/usr/share/icons/hicolor/512x512/apps/$app_id.png" \
  /usr/share/doc/gyroglyphicon/copyright /usr/share/doc/gyroglyphicon/changelog.Debian.gz \
  /usr/share/doc/gyroglyphicon/LICENSE /usr/share/gyroglyphicon/gyroglyphicon.html; do
  grep -qxF "$path" "$DEB_BUILD/contents" || fail "not in the package: $path"
done
outside=$(grep -vE '^/usr/(|games/.*|share/.*)$' "$DEB_BUILD/contents" || true)
[ -z "$outside" ] || fail "in the package outside /usr/games and /usr/share: $outside"

root="$DEB_BUILD/root"
rm -rf "$root"
dpkg -x "$deb" "$root"

desktop="$root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop entry not valid"
grep -qx 'Exec=/usr/games/gyroglyphicon --hold' "$desktop" || fail "desktop entry does not start /usr/games/gyroglyphicon --hold"
grep -qx 'Terminal=true' "$desktop" || fail "desktop entry does not start a terminal"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata not valid"

read -r format width height < <(identify -format '%m %w %h\n' "$root/usr/share/icons/hicolor/512x512/apps/$app_id.png")
[ "$format $width $height" = "PNG 512 512" ] || fail "icon is $format ${width}x$height"

for page in gyroglyphicon gyroglyphicon-render; do
  zcat "$root/usr/share/man/man6/$page.6.gz" | grep -q "^\.TH ${page^^} 6" || fail "manual page $page.6.gz"
done
doc="$root/usr/share/doc/gyroglyphicon"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright file not machine-readable"
grep -qx 'Copyright: 2026 the GYROGLYPHICON developers' "$doc/copyright" || fail "copyright holder"
cmp -s "$SOURCE/LICENSE" "$doc/LICENSE" || fail "LICENSE differs from the source tree's"
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -qF "gyroglyphicon ($(field Version))" ||
  fail "changelog does not start with version $(field Version)"

for program in gyroglyphicon gyroglyphicon-render; do
  ! ldd "$root/usr/games/$program" | grep 'not found' || fail "$program: libraries not found"
done
# What `apt-get install ./gyroglyphicon_*.deb` would do here, and, where
# apt's package lists are at hand, on a fresh machine (nothing installed):
# every dependency found.
simulate_install() {
  apt-get install --simulate --no-install-recommends "$@" "$deb" >"$DEB_BUILD/apt.log" 2>&1 &&
    grep -q '^Inst gyroglyphicon ' "$DEB_BUILD/apt.log"
}
simulate_install || { cat "$DEB_BUILD/apt.log" >&2; fail "apt would not install the package"; }
fresh="no package lists"
if compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
  : >"$DEB_BUILD/empty-status"
  simulate_install -o Dir::State::status="$DEB_BUILD/empty-status" ||
    { cat "$DEB_BUILD/apt.log" >&2; fail "apt would not install the package on a fresh machine"; }
  fresh="$(grep -c '^Inst ' "$DEB_BUILD/apt.log") packages"
fi
echo "package: ok, $(basename "$deb"), $(wc -l <"$DEB_BUILD/contents") entries; fresh install: $fresh"
