#!/usr/bin/env bash
# The ARM64 run (the phones' processor): installs the cross compilers, qemu-user
# and the pugixml source when missing, cross-builds the runtime, the game's
# libraries and their tests (preset "arm64"; no SDL2 for the target, so no
# window, backend or program tests), and runs the tests under qemu-aarch64.
# The test command (scripts/test.sh) runs it last: whole on 8 cores or more,
# its --part below (a two-core CI machine would spend most of its time here).
# Usage: scripts/test_arm64.sh [--part]
#   --part builds and runs only the runtime's and the data layer's tests
#          (test_host, test_data): the processor-dependent arithmetic, file
#          and text handling
set -euo pipefail
cd "$(dirname "$0")/.."

part=0
for arg in "$@"; do
  case "$arg" in
    --part) part=1 ;;
    *) echo "test_arm64: unknown option $arg (--part)" >&2; exit 1 ;;
  esac
done

bash scripts/setup.sh --with-arm64

jobs="${JOBS:-$(nproc)}"
start=$(date +%s)
cmake --preset arm64 >/dev/null
if [[ $part -eq 1 ]]; then
  cmake --build --preset arm64 -j "$jobs" --target test_host test_data
else
  cmake --build --preset arm64 -j "$jobs"
fi
built=$(date +%s)
if [[ $part -eq 1 ]]; then
  # The programs not built stand in CTest's list as "<name>_NOT_BUILT".
  ctest --preset arm64 -j "$jobs" --exclude-regex '_NOT_BUILT$'
else
  ctest --preset arm64 -j "$jobs"
fi
echo "arm64: build $((built - start)) s, tests under qemu $(($(date +%s) - built)) s"
