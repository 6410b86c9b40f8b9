#!/usr/bin/env bash
# The test run: installs what is missing, builds and runs the suite in release,
# again under AddressSanitizer + UndefinedBehaviorSanitizer (-O1), and checks
# that the runtime and game libraries build with clang 14 and libc++ (the
# browser toolchain's compiler and library), then builds for the browser with
# emscripten, runs the wasm smoke program under node and the browser tests
# of the page in headless Chromium (skipped, saying so, when emscripten, node
# or chromium is not installed), and last cross-builds for ARM64 and runs
# those tests under qemu-aarch64 (scripts/test_arm64.sh). Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --with-checks

jobs="${JOBS:-$(nproc)}"

step() { printf '\n== %s\n' "$*"; }

step "release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

step "sanitizer build and tests (ASan+UBSan, -O1)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"

step "runtime and game libraries with clang 14 + libc++ (experimental coroutine header)"
cmake --preset clang-libcxx >/dev/null
cmake --build --preset clang-libcxx -j "$jobs"

step "browser build (emscripten), the wasm smoke run under node, the page in headless Chromium"
if command -v em++ >/dev/null && command -v node >/dev/null; then
  bash scripts/build_web.sh --run
  if command -v chromium >/dev/null; then
    bash scripts/test_web.sh
  else
    echo "SKIPPED: the page's browser tests: chromium not installed (scripts/setup.sh --with-web installs it)"
  fi
else
  echo "SKIPPED: emscripten or node not installed (scripts/setup.sh --with-web installs them)"
fi

step "ARM64 cross build and its tests under qemu-aarch64"
if [[ "$jobs" -ge 8 ]]; then
  bash scripts/test_arm64.sh
else
  echo "fewer than 8 build jobs: the runtime's and data tests only (scripts/test_arm64.sh runs them all)"
  bash scripts/test_arm64.sh --part
fi

step "all passed"
