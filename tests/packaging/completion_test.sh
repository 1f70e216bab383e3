#!/usr/bin/env bash
# The bash completion: what it offers after each partial command line, with
# a stand-in lpstat naming two queues.
set -uo pipefail
completion=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '#!/bin/sh\n[ "$1" = -e ] && printf "office\\nlab/duplex\\n"\n' >"$scratch/lpstat"
chmod +x "$scratch/lpstat"
mkdir "$scratch/dev" && touch "$scratch/dev/lp0" "$scratch/dev/lp1"
PATH=$scratch:$PATH
# shellcheck source=/dev/null
source "$completion"

failures=0
# Completes the words given (the last one partial) and compares the offers,
# sorted and joined by blanks, with the expected.
check() {
  local expected=$1
  shift
  COMP_WORDS=(boxdot "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _boxdot
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
  if [ "$offered" != "$expected" ]; then
    echo "boxdot $*: offered '$offered', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check '--boards --coordinates --copies --dot --format --help --ink --margin --no-words --orientation --paper --pens --pitch --players --printer --record --rules --score --sheet --title --version --wait --width' ''
check '--paper --pens --pitch --players --printer' --p
check '--boards --coordinates --copies --dot --format --ink --margin --no-words --orientation --paper --pens --pitch --players --printer --record --rules --score --title --wait --width' --sheet 20x10 ''
check '--boards --coordinates --copies --dot --format --ink --margin --no-words --orientation --paper --pitch --players --printer --record --rules --score --title --wait --width' --sheet 20x10 --pens big ''
check '--coordinates --copies --dot --format --ink --margin --no-words --orientation --paper --pitch --players --printer --record --rules --title --wait --width' --sheet 6x6 --pens big --boards 6 --score ''
check '' --printer office --copies ''
check '1 10 11 12' --boards 1
check '' --players ''
check 'fit' --pitch ''
check '' --dot ''
check 'auto landscape portrait' --orientation ''
check '' --sheet ''
check 'big small' --sheet 20x10 --pens ''
check 'small' --pens s
check 'pdf svg text' --format ''
check 'a4 a5' --paper a
check 'legal letter' --paper l
check 'lab/duplex office' --printer ''
check 'office' --printer o
check "$scratch/dev/lp0 $scratch/dev/lp1" --printer "$scratch/dev/lp"
check '' --help ''
check '--help' --he
check '' -h ''
[ "$(complete -p boxdot)" = 'complete -F _boxdot boxdot' ] || { echo "not registered"; failures=$((failures + 1)); }
exit $((failures > 0))
