#!/usr/bin/env bash
# Builds the browser build (preset "web": the runtime and game libraries, the
# wasm smoke program build/web/jb_web_smoke.js with its .wasm and .data, and
# the page's game build/web/page/juicebelt.js with its .wasm, .data and the
# page's files), installing emscripten and the pugixml source first when they
# are missing.
# Usage: scripts/build_web.sh [--run]   (--run also runs the smoke and the
# page's exports under node, and prints the download's size report:
# scripts/size_report.py, every part gzip -9)
set -euo pipefail
cd "$(dirname "$0")/.."

run=0
for arg in "$@"; do
  case "$arg" in
    --run) run=1 ;;
    *) echo "build_web: unknown option $arg (--run)" >&2; exit 1 ;;
  esac
done

bash scripts/setup.sh --with-web

jobs="${JOBS:-$(nproc)}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

if [[ $run -eq 1 ]]; then
  # Node's own fetch would take the package and .wasm loading away from the file system.
  node --no-experimental-fetch build/web/jb_web_smoke.js
  node --no-experimental-fetch tests/web_core/node_check.js build/web/page
  python3 scripts/size_report.py build/web/page
fi
