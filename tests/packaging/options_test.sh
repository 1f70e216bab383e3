#!/usr/bin/env bash
# --help, the bash completion and boxdot(6)'s synopsis name the same options,
# and the completion offers exactly the values that --help lists for one.
set -uo pipefail
boxdot=$1
completion=$2
manual=$3
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}
# The differences of two sorted lists, or nothing.
compare() {
  local what=$1 expected=$2 actual=$3
  [ "$expected" = "$actual" ] ||
    fail "$what: $(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | paste -sd' ')"
}

help=$("$boxdot" --help) || fail "--help failed"
# The option list: "  --name VALUE  ..." (or "  -x, --name") after "Options:".
list=$(sed -n '/^Options:$/,/^$/p' <<<"$help" | grep -E '^  (-[A-Za-z], )?--')
in_help=$(grep -oE -- '--[a-z-]+' <<<"$(cut -c1-22 <<<"$list")" | LC_ALL=C sort -u)
in_usage=$(sed -n '1,/^$/p' <<<"$help" | grep -oE -- '--[a-z-]+' | LC_ALL=C sort -u)
in_manual=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$manual" |
  grep -oE '\\-\\-[a-z-]+' | tr -d '\\' | LC_ALL=C sort -u)

# shellcheck source=/dev/null
source "$completion"
offers() {
  COMP_WORDS=(boxdot "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _boxdot
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
in_completion=$(offers '' | grep -- '^--')

[ -n "$in_help" ] || fail "--help lists no options"
compare "--help's usage against its option list" "$in_help" "$in_usage"
compare "boxdot(6)'s synopsis against --help" "$in_help" "$in_manual"
compare "the completion against --help" "$in_help" "$in_completion"

# "--pens big|small": the completion offers big and small after --pens.
while read -r option value _; do
  case $value in *'|'*) ;; *) continue ;; esac
  compare "the completion's values of $option" "$(tr '|' '\n' <<<"$value" | LC_ALL=C sort)" \
    "$(offers --sheet 2x2 "$option" '')"
done < <(sed -E 's/^  -[A-Za-z], /  /' <<<"$list")
exit $((failures > 0))
