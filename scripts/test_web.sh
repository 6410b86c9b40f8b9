#!/usr/bin/env bash
# The browser tests: builds the page (scripts/build_web.sh), installs
# playwright-core from npm under build/web-test/ when it is missing (the
# version tests/web/package.json names; no lockfile is written), and runs
# tests/web/ - the page's file server, and the page served on the loopback
# address in Debian's headless Chromium on a phone-sized touch screen.
# --bench runs the browser benchmark (tests/web/bench.js) instead.
# Usage: scripts/test_web.sh [--bench]
set -euo pipefail
cd "$(dirname "$0")/.."

bench=0
for arg in "$@"; do
  case "$arg" in
    --bench) bench=1 ;;
    *) echo "test_web: unknown option $arg (--bench)" >&2; exit 1 ;;
  esac
done

bash scripts/build_web.sh

for tool in node npm chromium; do
  if ! command -v "$tool" >/dev/null; then
    echo "test_web: $tool is not installed (scripts/setup.sh --with-web installs it)" >&2
    exit 1
  fi
done

deps=build/web-test
want="$(node -p "require('./tests/web/package.json').dependencies['playwright-core']")"
have="$(node -p "try { require('./$deps/node_modules/playwright-core/package.json').version } catch (e) { '' }")"
if [[ "$want" != "$have" ]]; then
  echo "test_web: installing playwright-core $want under $deps"
  mkdir -p "$deps"
  cp tests/web/package.json tests/web/.npmrc "$deps/"
  (cd "$deps" && npm install --no-package-lock --no-audit --no-fund --ignore-scripts --loglevel=error)
fi

export JB_CHROMIUM="${JB_CHROMIUM:-$(command -v chromium)}"
if [[ $bench -eq 1 ]]; then
  exec node tests/web/bench.js
fi
node --test tests/web/test_*.js
