#!/usr/bin/env bash
# The spooler-faults table (tests/e2e/spooler_faults_e2e_test: a private
# cupsd behind a gate that cuts, stalls, mutes and slows; ends at awkward
# times; the open and Debian's authenticated policy) run RUNS times against
# each program, side by side: bad runs / runs for every row. Reported,
# never asserted.
#   bash bench/spooler_faults.sh [RUNS] BUILD BOXDOT [BOXDOT...]
# BUILD is a build folder of this checkout (its test drives every
# program); an older build's program beside this one's gives the before
# and after. GTEST_FILTER (GoogleTest's own) picks rows.
set -euo pipefail
runs=10
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[ $# -ge 2 ] || { echo "usage: $0 [RUNS] BUILD BOXDOT [BOXDOT...]" >&2; exit 2; }
test="$1/tests/e2e/spooler_faults_e2e_test"
shift
[ -x "$test" ] || { echo "$0: no $test; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i=0
for program in "$@"; do
  i=$((i + 1))
  # Each policy's rows, in the table's order; the failures stay in the log.
  BOXDOT_FAULTS_PROGRAM=$(readlink -f "$program") BOXDOT_FAULT_RUNS=$runs \
    "$test" >"$work/log.$i" 2>&1 || true
  awk '/^\[ RUN +\]/ { policy = ($0 ~ /\/Open$/) ? "open" : "authenticated" }
       /^fault / { sub(/^fault /, ""); n = split($0, p, ": "); row = p[1]
                   for (k = 2; k < n; k++) row = row ": " p[k]
                   split(p[n], c, " "); print policy " | " row "\t" c[1] "/" c[3] }' \
    "$work/log.$i" >"$work/rows.$i"
done
printf '| policy | fault |'
for program in "$@"; do printf ' %s |' "$program"; done
printf '\n|---|---|'
for _ in "$@"; do printf -- '---|'; done
printf '\n'
cut -f1 "$work/rows.1" | while IFS= read -r row; do
  printf '| %s |' "$row"
  for j in $(seq 1 "$i"); do
    printf ' %s |' "$(awk -F'\t' -v r="$row" '$1 == r { print $2; exit }' "$work/rows.$j")"
  done
  printf '\n'
done
