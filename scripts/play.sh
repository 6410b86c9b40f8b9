#!/usr/bin/env bash
# Plays the game: installs what is missing, builds the release program, and
# runs it - in a window when a display exists; with none, the headless
# autoplay over the first three levels, writing screenshots to a folder named
# on the last line. Extra arguments go to the
# program (see `juicebelt --help`). With --web it builds the browser page
# instead, serves it on the loopback address (port 8080 unless one is given)
# and prints the address to open.
# Usage: scripts/play.sh [args...] | scripts/play.sh --web [port]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == "--web" ]]; then
  port="${2:-8080}"
  bash scripts/build_web.sh
  echo "play: serving the game's page until Ctrl+C, at"
  exec node src/web/serve.js "$port"
fi

bash scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target juicebelt

game=build/release/src/app/juicebelt

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  # The program itself falls back to a headless run when the window cannot open.
  exec "$game" "$@"
fi

# No display: the game plays itself over three levels (in a data directory of
# its own, so a player's progress is left alone), a picture every five
# seconds of game time and one of the last frame.
shots="${JUICEBELT_SHOTS:-$PWD/build/play-shots}"
mkdir -p "$shots"
rm -f "$shots"/frame*.png
rm -rf build/play-data
"$game" --headless --autoplay --levels 3 --data-dir build/play-data --screenshot-every 300 \
  --screenshot "$shots/frame.png" --report "$shots/report.csv" "$@"
echo "screenshots: $shots"
