#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only when some are missing.
# Usage: scripts/setup.sh [--with-checks]   (--with-checks adds the clang,
# sanitizer-runtime, X server, Boost and locale-source packages used by the
# test run and CI)
set -euo pipefail

base=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev
      libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev
      fonts-dejavu-core openjdk-17-jdk-headless libandroid-json-java)
checks=(xvfb xauth libgl1-mesa-dri clang-14 libc++-14-dev libc++abi-14-dev
        libclang-rt-14-dev libboost-dev locales)

want=("${base[@]}")
if [[ "${1:-}" == "--with-checks" ]]; then want+=("${checks[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then exit 0; fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
