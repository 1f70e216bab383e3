#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where missing.
# "setup.sh packaging" adds what building the Debian package needs, "setup.sh
# fuzz" what fuzzing needs (clang 16: Debian 12's clang 14 cannot compile
# libstdc++ 12's std::source_location).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
          libncurses-dev ncurses-term
          groff-base desktop-file-utils git
          libcups2-dev cups-daemon cups-client cups-filters cups-ppdc poppler-utils ghostscript
          cups-ipp-utils dbus-daemon
          libcairo2-dev libglib2.0-dev libpaper-dev librsvg2-bin fontconfig fonts-dejavu-core
          libfreetype-dev libqpdf-dev libxml2-dev)
if [ "${1:-}" = packaging ]; then
  packages+=(debhelper dpkg-dev fakeroot lintian appstream)
fi
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-16 libclang-rt-16-dev llvm-16)  # llvm-16: the symbolizer for reports
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
