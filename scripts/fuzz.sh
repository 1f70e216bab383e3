#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for SECONDS
# (default 60), or only the TARGETs named after it (key_decoder,
# number_parse, line_editor, renderer), all at once, one
# process (one core) each, starting from the
# seed corpus in fuzz/corpus/<target>/. Inputs found on the way are kept in
# build-fuzz/corpus/<target>/, logs in build-fuzz/logs/, and a failing input
# in build-fuzz/findings/. Exits non-zero when any target found something.
# Replay a finding: build-fuzz/fuzz/fuzz_<target> FILE (or build/fuzz/...).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(key_decoder number_parse line_editor renderer)
[ $# -gt 1 ] && targets=("${@:2}")

bash scripts/setup.sh fuzz
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOXDOT_FUZZ=ON -DBOXDOT_SANITIZE=ON >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/logs build-fuzz/findings
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  build-fuzz/fuzz/"fuzz_$t" -max_total_time="$seconds" -timeout=10 -use_value_profile=1 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "build-fuzz/logs/$t.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  printf '%-17s %-8s %12s runs  %s\n' "$t" "$result" "${runs:-?}" "$last"
done
exit $status
