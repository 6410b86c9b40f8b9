#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, ASan+UBSan) and runs each one.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# The corpus grows in build/fuzz/corpus/<target> (seeded from assets/); a
# crash leaves its input in build/fuzz/artifacts/ and makes the script fail.
set -euo pipefail
secs="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cd "$root"
cmake --preset fuzz >/dev/null
# Only the fuzz targets and what they link: the rest of the tree need not
# build with clang here.
cmake --build "$build" --target fuzz_tables fuzz_saves fuzz_templates

mkdir -p "$build/corpus/tables" "$build/corpus/saves" "$build/corpus/templates" "$build/artifacts"
cp -n "$root"/assets/*.json "$build/corpus/tables/" 2>/dev/null || true
cp -n "$root"/assets/*.xml "$build/corpus/saves/" 2>/dev/null || true
find "$root/assets" -name '*.tpl.json' -exec cp -n {} "$build/corpus/templates/" \; 2>/dev/null || true

status=0
for target in tables saves templates; do
  echo "== fuzz_$target for ${secs}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$secs" -max_len=16384 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/${target}-" "$build/corpus/$target"; then
    echo "fuzz_$target found a problem; see $build/artifacts/" >&2
    status=1
  fi
done
exit $status
