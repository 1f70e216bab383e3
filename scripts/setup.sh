#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where missing.
# "setup.sh packaging" adds what building the Debian package needs, "setup.sh
# fuzz" what fuzzing needs (clang 16: Debian 12's clang 14 cannot compile
# libstdc++ 12's std::source_location).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
          libncurses-dev ncurses-term
          groff-base desktop-file-utils git
          libcups2-dev cups-daemon cups-client cups-filters cups-ppdc poppler-utils mupdf-tools ghostscript
          cups-ipp-utils dbus-daemon
          libcairo2-dev libglib2.0-dev libpaper-dev librsvg2-bin fontconfig fonts-dejavu-core
          libpango1.0-dev libqpdf-dev libxml2-dev
          fonts-wqy-microhei)  # a CJK font, for the tests of names in every script
if [ "${1:-}" = packaging ]; then
  # autopkgtest runs the package's own tests (debian/tests) on the .deb.
  packages+=(debhelper dpkg-dev fakeroot lintian appstream autopkgtest)
fi
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-16 libclang-rt-16-dev llvm-16)  # llvm-16: the symbolizer for reports
fi
# Installed is unpacked and configured: a package whose triggers are still to
# run (triggers-pending, triggers-awaited, as while unattended-upgrades
# works) is there to build with. One dpkg-query for all of them.
declare -A state=()
while read -r name status; do
  state[$name]=$status
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
waiting_triggers=()
for p in "${packages[@]}"; do
  case "${state[$p]:-}" in
    installed) ;;
    triggers-pending|triggers-awaited) waiting_triggers+=("$p") ;;
    *) missing+=("$p") ;;
  esac
done
found=$(( ${#packages[@]} - ${#missing[@]} ))
if [ ${#waiting_triggers[@]} -gt 0 ]; then
  echo "setup: installed, their triggers still to run: ${waiting_triggers[*]}"
fi
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages already installed"
  exit 0
fi
echo "setup: ${found} of ${#packages[@]} packages already installed; installing ${missing[*]}"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt (unattended-upgrades, a software centre) may hold the locks
# for minutes: wait for them, within a bound, instead of failing at once.
lock_wait=300
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"
}
# apt-get update's lock on the package lists takes no timeout: try again.
deadline=$(( $(date +%s) + lock_wait ))
until apt_get update; do
  if [ "$(date +%s)" -ge "$deadline" ]; then
    echo "setup: apt-get update failed for ${lock_wait} s" >&2
    exit 1
  fi
  echo "setup: apt-get update failed (another apt may hold its lock); trying again in 10 s" >&2
  sleep 10
done
apt_get install -y --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
