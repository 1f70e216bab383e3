#!/usr/bin/env bash
# Copies the source package's files from the checkout SOURCE into DEST: the
# files git knows (committed or not, ignored ones left out), never build
# folders. Fails when DEST would hold a sheet the stand-in printer wrote, so
# that no one's sheets end up in a source tarball.
set -euo pipefail
source=$1
dest=$2
mkdir -p "$dest"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [ -e "$source/$file" ] && printf '%s\0' "$file"
  done |
  tar -C "$source" --null -T - -cf - | tar -xf - -C "$dest"
sheets=$(cd "$dest" && find . -name 'boxdot-sheet*.txt' | sed 's|^\./||')
if [ -n "$sheets" ]; then
  echo "stage_source.sh: a stand-in printer's sheet would be packaged:" $sheets >&2
  exit 1
fi
