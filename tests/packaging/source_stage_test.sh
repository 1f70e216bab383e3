#!/usr/bin/env bash
# The source package's files: what git knows, no ignored sheet of the
# stand-in printer, and a sheet that git was made to know fails the staging.
set -uo pipefail
stage_script=$1
gitignore=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

repo=$scratch/repo
mkdir -p "$repo/doc"
git -C "$repo" init -q
cp "$gitignore" "$repo/.gitignore"
echo 'int main() {}' >"$repo/main.cpp"
echo 'new, not committed' >"$repo/doc/notes.txt"
git -C "$repo" add .gitignore main.cpp
echo ' . .' >"$repo/boxdot-sheet.txt"  # left by scripts/run.sh
mkdir -p "$repo/build" && echo 'object' >"$repo/build/main.o"

bash "$stage_script" "$repo" "$scratch/stage" || fail "staging a clean checkout failed"
staged=$(cd "$scratch/stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | paste -sd' ')
[ "$staged" = ".gitignore doc/notes.txt main.cpp" ] || fail "staged: $staged"

# A sheet git was told to keep must never reach a tarball.
git -C "$repo" add -f boxdot-sheet.txt
if bash "$stage_script" "$repo" "$scratch/stage-2" 2>"$scratch/err"; then
  fail "a checkout holding a sheet was staged"
fi
grep -q 'boxdot-sheet.txt' "$scratch/err" || fail "the refusal names no sheet: $(cat "$scratch/err")"
exit $((failures > 0))
