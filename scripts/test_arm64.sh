#!/usr/bin/env bash
# The ARM64 run (the phones' processor): installs the cross compilers, qemu-user
# and the pugixml source when missing, cross-builds the runtime, the game's
# libraries and their tests (preset "arm64"; no SDL2 for the target, so no
# window, backend or program tests), and runs the tests under qemu-aarch64.
# Usage: scripts/test_arm64.sh [--part]
#   --part  builds everything but runs only the runtime's and the data
#           layer's tests (test_host, test_data): the share the test command runs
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
cmake --build --preset arm64 -j "$jobs"
built=$(date +%s)
echo "arm64 build: $((built - start)) s"
if [[ $part -eq 1 ]]; then
  # The host and data tests: CTest names carry no executable, so pick them by
  # the executables' own lists (QEMU_LD_PREFIX lets qemu find the target's loader).
  export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
  names=()
  for t in build/arm64/tests/test_host build/arm64/tests/test_data; do
    while IFS= read -r suite; do names+=("^${suite}\\."); done < <(qemu-aarch64 "$t" --gtest_list_tests | grep -v '^ ' | sed 's/\.$//')
  done
  regex=$(IFS='|'; echo "${names[*]}")
  ctest --preset arm64 -j "$jobs" -R "$regex"
else
  ctest --preset arm64 -j "$jobs"
fi
echo "arm64 tests: $(($(date +%s) - built)) s"
