#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, and runs it — in a window
# when a display exists, otherwise the headless runner. Extra arguments go to
# the program. Usage: scripts/play.sh [args...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target juicebelt_headless

# The window front end comes with the game; until then the headless runner
# plays the runtime's demo scene and prints a summary of the frames it ran.
exec build/release/src/app/juicebelt_headless "$@"
