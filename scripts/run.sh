#!/usr/bin/env bash
# Sets up, builds and runs boxdot in this terminal. Without BOXDOT_PRINTER
# and without /dev/lp0 the sheets go to the print spooler's default queue;
# when there is none either, to the stand-in printer, which appends them to
# boxdot-sheet.txt in the user's data folder (never in the checkout, where
# it could be packaged).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
echo "run.sh: built build/app/boxdot"

if [ -n "${BOXDOT_PRINTER:-}" ]; then
  echo "run.sh: the sheets go to BOXDOT_PRINTER=$BOXDOT_PRINTER"
  exec build/app/boxdot
fi
if [ -e /dev/lp0 ]; then
  echo "run.sh: the sheets go to /dev/lp0"
  exec build/app/boxdot
fi
# A default queue as lp would choose it (LPDEST, PRINTER, lpoptions, the
# server's default): the program prints there itself.
if default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p') &&
   [ -n "$default" ]; then
  echo "run.sh: the sheets go to the print spooler's default queue, $default"
  exec build/app/boxdot
fi
echo "run.sh: no printer set, no /dev/lp0, no default queue: starting the stand-in printer"

sheet_folder=${XDG_DATA_HOME:-$HOME/.local/share}/boxdot
mkdir -p "$sheet_folder"
sheet_file=$sheet_folder/boxdot-sheet.txt
path_file=$(mktemp)
build/tools/boxdot-standin "$sheet_file" </dev/null >"$path_file" &
standin=$!
stop_standin() {
  kill -TERM "$standin" 2>/dev/null || true
  wait "$standin" 2>/dev/null || true
  rm -f "$path_file"
}
trap stop_standin EXIT

# The stand-in prints its device path once its pseudo-terminal is ready.
for _ in $(seq 1 100); do
  [ -s "$path_file" ] && break
  kill -0 "$standin" 2>/dev/null || { echo "run.sh: the stand-in printer did not start" >&2; exit 1; }
  sleep 0.1
done
BOXDOT_PRINTER=$(head -n 1 "$path_file")
if [ -z "$BOXDOT_PRINTER" ]; then
  echo "run.sh: the stand-in printer did not start" >&2
  exit 1
fi
export BOXDOT_PRINTER

status=0
build/app/boxdot || status=$?
stop_standin
trap - EXIT
echo "The sheets went to $sheet_file (stand-in printer)."
exit "$status"
