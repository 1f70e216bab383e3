#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark. Figures are reported,
# never asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench
for bench in build-bench/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
echo "== title_start"
bash bench/title_start.sh build-bench
