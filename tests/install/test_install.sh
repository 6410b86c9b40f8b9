#!/usr/bin/env bash
# The installed game: `cmake --install` into a staging root (DESTDIR), then
# the installed copy runs from outside the source tree with no asset setting,
# finds the assets installed beside it and wins one level headless; its
# desktop entry and AppStream metadata pass Debian's validators when they
# are installed (desktop-file-utils, appstream).
# Usage: test_install.sh <build dir>
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >"$tmp/install.log"
prefix="$tmp/stage/usr"
game="$prefix/bin/juicebelt"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$game" ] || fail "no installed program"
for f in share/applications/org.juicebelt.Juicebelt.desktop share/metainfo/org.juicebelt.Juicebelt.metainfo.xml \
         share/icons/hicolor/256x256/apps/org.juicebelt.Juicebelt.png share/juicebelt/assets/SceneInfo.json; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ ! -e "$prefix/share/juicebelt/assets/Fonts" ] || fail "the font is a package dependency, not shipped"

cd "$tmp"
run() { env -u JUICEBELT_ASSETS -u JUICEBELT_DATA_DIR -u DISPLAY -u WAYLAND_DISPLAY "$game" "$@"; }
version="$(run --version)"
[[ "$version" == "juicebelt "[0-9]*.[0-9]*.[0-9]* ]] || fail "--version printed: $version"

# The asset root it uses is the installed one (an error line names it).
out="$(run --headless --scene Scenes/NoSuchScene --frames 1 --data-dir "$tmp/data0" 2>&1 || true)"
grep -q "under $prefix/share/juicebelt/assets" <<<"$out" || fail "asset root not the installed one: $out"

out="$(run --headless --autoplay --levels 1 --data-dir "$tmp/data" 2>&1)" || fail "autoplay failed: $out"
grep -Eq "^total +1/1" <<<"$out" || fail "one level not won: $(tail -5 <<<"$out")"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.juicebelt.Juicebelt.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate not installed: the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/org.juicebelt.Juicebelt.metainfo.xml" \
    || fail "AppStream metadata"
else
  echo "appstreamcli not installed: the metadata is not validated"
fi
# The Debian package: the program and its assets inside, the shared
# libraries' packages and the font as dependencies.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$tmp/cpack.log")"
  deb="$(ls "$tmp"/pkg/*.deb)"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for dep in fonts-dejavu-core libsdl2-2.0-0 libpugixml1v5; do
    grep -q "$dep" <<<"$depends" || fail "the package does not depend on $dep: $depends"
  done
  contents="$(dpkg-deb -c "$deb")"
  grep -q "\./usr/bin/juicebelt$" <<<"$contents" || fail "the package holds no program"
  grep -q "\./usr/share/juicebelt/assets/SceneInfo.json$" <<<"$contents" || fail "the package holds no assets"
else
  echo "dpkg-deb or dpkg-shlibdeps not installed: no package made"
fi
echo "installed game: $version, one level won headless"
