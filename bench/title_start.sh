#!/usr/bin/env bash
# Start-up to the title on an 80x25 pseudo-terminal against the ncurses
# peer, the programs run in turn round after round: the medians of the
# time from the start to the title drawn and of the peak resident size
# there, and each program's ratios to the peer.
#   bash bench/title_start.sh BUILD [RUNS [OTHER_PROGRAM...]]
# BUILD/app/boxdot is measured, and each OTHER_PROGRAM (another build's
# boxdot, to compare) beside it.
set -euo pipefail
build=$1
runs=${2:-41}
shift 2 || shift $#
programs=("$build/app/boxdot" "$@")
driver=$build/bench/start_to_title
peer=$build/bench/title_peer
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for _ in $(seq "$runs"); do
  for i in "${!programs[@]}"; do
    "$driver" "free Squarefence sheets" "${programs[$i]}" >>"$scratch/$i"
  done
  "$driver" "peer screen" "$peer" >>"$scratch/peer"
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk '{ print $2 }' "$1" | median; }
kb() { awk '{ print $5 }' "$1" | median; }
echo "peer (ncurses): title $(ms "$scratch/peer") ms, peak $(kb "$scratch/peer") kB"
for i in "${!programs[@]}"; do
  awk -v name="${programs[$i]}" -v a="$(ms "$scratch/$i")" -v b="$(ms "$scratch/peer")" \
      -v c="$(kb "$scratch/$i")" -v d="$(kb "$scratch/peer")" \
      'BEGIN { printf "%s: title %s ms (%.2fx the peer), peak %s kB (%.2fx)\n", name, a, a / b, c, c / d }'
done
