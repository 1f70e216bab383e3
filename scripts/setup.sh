#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where missing.
# "setup.sh packaging" adds what building the Debian package needs.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
          groff-base desktop-file-utils
          libcups2-dev cups-daemon cups-client cups-filters cups-ppdc poppler-utils)
if [ "${1:-}" = packaging ]; then
  packages+=(debhelper dpkg-dev fakeroot lintian)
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
