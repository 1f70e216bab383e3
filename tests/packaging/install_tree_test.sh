#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under /usr and checks the tree,
# that the installed program runs, that the manual page and the menu entry
# pass their checkers, and that the menu entry, its icon and its metadata
# name one another.
set -euo pipefail
build=$1
libdir=$2  # the library folder under the prefix, as the build was set up
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >/dev/null
expected="usr/games/boxdot
usr/$libdir/boxdot/boxdot-print.so
usr/libexec/boxdot/boxdot-standin
usr/share/applications/boxdot.desktop
usr/share/bash-completion/completions/boxdot
usr/share/doc/boxdot/README.md
usr/share/doc/boxdot/copyright
usr/share/icons/hicolor/scalable/apps/boxdot.svg
usr/share/man/man6/boxdot.6
usr/share/metainfo/org.example.boxdot.metainfo.xml"
actual=$(cd "$scratch/root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "installed tree differs:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
for program in usr/games/boxdot usr/libexec/boxdot/boxdot-standin; do
  [ -x "$scratch/root/$program" ] || { echo "$program is not executable"; exit 1; }
done
"$scratch/root/usr/games/boxdot" --version | grep -qx 'boxdot [0-9.]*'
# The installed program finds its printing module where it was installed,
# and draws pages with it.
"$scratch/root/usr/games/boxdot" --sheet 3x3 --format pdf | head -c 5 | grep -qx '%PDF-'
# Without it, one line that names it, and nothing drawn.
mv "$scratch/root/usr/$libdir/boxdot/boxdot-print.so" "$scratch/away.so"
status=0
out=$("$scratch/root/usr/games/boxdot" --sheet 3x3 --format pdf 2>"$scratch/err") || status=$?
[ "$status" = 255 ] && [ -z "$out" ] || { echo "without the module: status $status"; exit 1; }
grep -qx "boxdot: cannot load the printing module: $scratch/root/usr/$libdir/boxdot/boxdot-print.so: .*; reinstall boxdot" "$scratch/err" ||
  { echo "without the module:"; cat "$scratch/err"; exit 1; }
mv "$scratch/away.so" "$scratch/root/usr/$libdir/boxdot/boxdot-print.so"

# The manual page renders without a single warning.
warnings=$(groff -man -ww -z "$scratch/root/usr/share/man/man6/boxdot.6" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about the manual page:"
  echo "$warnings"
  exit 1
fi
desktop-file-validate "$scratch/root/usr/share/applications/boxdot.desktop"
# The menu entry starts the installed program by its path: /usr/games is on
# no PATH of root's and of many a desktop session's.
exec_line=$(grep '^Exec=' "$scratch/root/usr/share/applications/boxdot.desktop")
[ "$exec_line" = "Exec=/usr/games/boxdot" ] || { echo "menu entry: $exec_line"; exit 1; }

# The menu entry's icon is the one installed, and the metadata launches the
# menu entry by its name.
grep -qx 'Icon=boxdot' "$scratch/root/usr/share/applications/boxdot.desktop"
grep -q '<launchable type="desktop-id">boxdot.desktop</launchable>' \
  "$scratch/root/usr/share/metainfo/org.example.boxdot.metainfo.xml"
grep -q '<svg' "$scratch/root/usr/share/icons/hicolor/scalable/apps/boxdot.svg"
