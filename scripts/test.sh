#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
bash scripts/build.sh build
bash scripts/build.sh build-asan -DBOXDOT_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== tests: plain build"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
echo "== tests: sanitizer build"
ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
exit $status
