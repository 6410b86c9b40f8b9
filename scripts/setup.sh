#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only when some are missing.
# Usage: scripts/setup.sh [--with-checks] [--with-web] [--with-peer] [--with-arm64]
#   --with-checks adds the clang, sanitizer-runtime, X server, Boost,
#                 libxml2 and locale-source packages used by the test run and CI, and
#                 everything --with-web brings (the test run builds for the
#                 browser too)
#   --with-web    adds emscripten and Chromium (the browser tests' browser)
#                 and unpacks Debian's pugixml source package into
#                 build/web-deps/ for the browser build (preset "web")
#   --with-peer   adds the headless Godot 3 engine that the peer benchmark
#                 (bench/peers/run_godot_peer.sh) runs beside its twin
#   --with-arm64  adds the ARM64 cross compilers and qemu-user (about 250 MB
#                 installed) and the same pugixml source, for the ARM64 cross
#                 build and its test run (preset "arm64", scripts/test_arm64.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

base=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev
      libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev zlib1g-dev
      fonts-dejavu-core openjdk-17-jdk-headless libandroid-json-java)
# libxml2-dev: the save reader's differential test (skipped without it).
checks=(xvfb xauth libgl1-mesa-dri clang-14 libc++-14-dev libc++abi-14-dev
        libclang-rt-14-dev libboost-dev locales libxml2-dev)
# The install test validates the desktop entry and AppStream metadata and
# makes the Debian package (dpkg-shlibdeps names its library dependencies).
checks+=(desktop-file-utils appstream dpkg-dev)
# emscripten 3.1.6 (clang 14, libc++ 13, node); about 110 MB to fetch and
# 800 MB installed. dpkg-dev unpacks source packages. The browser tests drive
# chromium headless, with playwright-core from npm (scripts/test_web.sh).
# python3-fonttools cuts the page's font down to the game's characters.
# wabt's wasm-objdump lists the program's biggest functions for the size
# report (scripts/size_report.py --functions).
web=(emscripten dpkg-dev chromium python3-fonttools wabt)
# The ARM64 cross build: Debian's cross compilers and the user-mode emulator
# its tests run under; GoogleTest is built from libgtest-dev's source.
arm64=(crossbuild-essential-arm64 qemu-user dpkg-dev libgtest-dev libgmock-dev)
# npm comes with some builds of node; Debian's comes as a package of its own.
if ! command -v npm >/dev/null; then web+=(npm); fi

want=("${base[@]}")
with_web=0
with_arm64=0
for arg in "$@"; do
  case "$arg" in
    --with-checks) want+=("${checks[@]}"); with_web=1 ;;
    --with-web) with_web=1 ;;
    --with-peer) want+=(godot3-server) ;;
    --with-arm64) with_arm64=1 ;;
    *) echo "setup: unknown option $arg (--with-checks, --with-web, --with-peer, --with-arm64)" >&2; exit 1 ;;
  esac
done
if [[ $with_web -eq 1 ]]; then want+=("${web[@]}"); fi
if [[ $with_arm64 -eq 1 ]]; then want+=("${arm64[@]}"); fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser and ARM64 builds compile pugixml themselves (the package has no
# library for those targets): take the source package of the installed version through apt,
# with the system's own Debian sources as source entries in a private apt
# state, so the system's configuration stays as it is.
if [[ $with_web -eq 1 || $with_arm64 -eq 1 ]]; then
  deps="$root/build/web-deps"
  version="$(dpkg-query -W -f='${source:Version}' libpugixml-dev)"
  stamp="$deps/pugixml.version"
  if [[ ! -f "$deps/pugixml/src/pugixml.cpp" || "$(cat "$stamp" 2>/dev/null)" != "$version" ]]; then
    echo "setup: fetching the pugixml $version source package for the browser and ARM64 builds"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/parts" "$work/lists/partial" "$work/src"
    found=0
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f "$f" ]] || continue
      grep -q '^URIs:.*debian' "$f" || continue
      sed 's/^Types: deb$/Types: deb-src/' "$f" > "$work/parts/$(basename "$f")"
      found=1
    done
    if [[ -f /etc/apt/sources.list ]] && grep -q '^deb .*debian' /etc/apt/sources.list; then
      grep '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$work/parts/debian.list"
      found=1
    fi
    if [[ $found -eq 0 ]]; then echo "setup: no Debian source entries in the apt configuration" >&2; exit 1; fi
    apt_opts=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
              -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
    apt-get "${apt_opts[@]}" update >/dev/null
    (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "pugixml=$version" >/dev/null)
    rm -rf "$deps/pugixml"
    mkdir -p "$deps"
    dpkg-source --no-check -x "$work/src"/pugixml_*.dsc "$deps/pugixml" >/dev/null
    echo "$version" > "$stamp"
  fi
fi
