#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, ASan+UBSan) and runs each one.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   FUZZ_JOBS=n runs n targets at once (default 1).
# The corpus grows in build/fuzz/corpus/<target> (seeded from assets/ and
# fuzz/seeds/<target>/); a crash leaves its input in build/fuzz/artifacts/ and
# makes the script fail. Each run's log is build/fuzz/logs/<target>.log.
set -euo pipefail
secs="${1:-60}"
shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
all=(tables saves templates platform_reports amounts format platform_config settings json value_forms utf16 wav font)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
jobs="${FUZZ_JOBS:-1}"

cd "$root"
cmake --preset fuzz >/dev/null
# Only the fuzz targets and what they link: the rest of the tree need not
# build with clang here.
cmake --build "$build" -j4 --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts" "$build/logs"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  if [ -d "$root/fuzz/seeds/$target" ]; then cp -n "$root/fuzz/seeds/$target"/* "$build/corpus/$target/" 2>/dev/null || true; fi
done
cp -n "$root"/assets/*.json "$build/corpus/tables/" 2>/dev/null || true
cp -n "$root"/assets/*.xml "$build/corpus/saves/" 2>/dev/null || true
find "$root/assets" -name '*.tpl.json' -exec cp -n {} "$build/corpus/templates/" \; 2>/dev/null || true
find "$root/assets" -name '*.json' -exec cp -n {} "$build/corpus/json/" \; 2>/dev/null || true
cp -n "$root/assets/PlatformConfig.json" "$build/corpus/platform_config/" 2>/dev/null || true

run() {
  local target="$1"
  # The format target caps item widths itself; its inputs stay short so a
  # run of items does not spend its time padding.
  local len=16384
  [ "$target" = format ] && len=4096
  if "$build/fuzz/fuzz_$target" -max_total_time="$secs" -max_len="$len" -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/${target}-" "$build/corpus/$target" >"$build/logs/$target.log" 2>&1; then
    echo "== fuzz_$target: $(grep -E '^Done|stat::number_of_executed_units' "$build/logs/$target.log" | tail -1)"
  else
    echo "fuzz_$target found a problem; see $build/artifacts/ and $build/logs/$target.log" >&2
    return 1
  fi
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  echo "== fuzz_$target for ${secs}s"
  run "$target" &
  pids+=($!)
  names+=("$target")
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
