#!/usr/bin/env bash
# Renders the README's gallery headless into docs/screens/: the main page, a
# level's start with the hint, a crush, a full cup, the win, its gold
# counting up on the main page, an upgrade bought, an obstacle hit, the loss
# and a tall phone (390 x 844), from one seeded game played by
# juicebelt_gallery (src/app/gallery_main.cpp).
# Usage: scripts/gallery.sh [output folder]   (default docs/screens)
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/screens}"
jobs="${JOBS:-6}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target juicebelt_gallery >/dev/null
mkdir -p "$out"
rm -f "$out"/*.png
build/release/src/app/juicebelt_gallery "$out" --width 360
