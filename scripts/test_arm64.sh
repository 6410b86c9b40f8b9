#!/usr/bin/env bash
# The ARM64 run (the phones' processor): installs the cross compilers, qemu-user
# and the pugixml source when missing, cross-builds the runtime, the game's
# libraries and their tests (preset "arm64"; no SDL2 for the target, so no
# window, backend or program tests), and runs the tests under qemu-aarch64.
# The test command (scripts/test.sh) runs it last. Usage: scripts/test_arm64.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -gt 0 ]]; then
  echo "test_arm64: no options (got $*)" >&2
  exit 1
fi

bash scripts/setup.sh --with-arm64

jobs="${JOBS:-$(nproc)}"
start=$(date +%s)
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"
built=$(date +%s)
ctest --preset arm64 -j "$jobs"
echo "arm64: build $((built - start)) s, tests under qemu $(($(date +%s) - built)) s"
