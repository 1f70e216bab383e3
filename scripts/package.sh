#!/usr/bin/env bash
# Builds the Debian package from this checkout into build-deb/ and checks it
# with lintian (errors and warnings fail) and its AppStream metadata with
# appstreamcli. The package's own build runs the tests;
# DEB_BUILD_OPTIONS=nocheck leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh packaging

version=$(sed -n 's/^project(boxdot VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "package.sh: CMakeLists.txt says $version, debian/changelog $changelog_version" >&2
  exit 1
fi

# The source package is made from the files git knows (committed or not),
# never from build folders, and never with a printed sheet in it.
out=build-deb
rm -rf "$out"
stage=$out/boxdot-$version
bash scripts/stage_source.sh . "$stage"

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$stage" && dpkg-buildpackage -us -uc)

changes=$out/boxdot_${version}_$(dpkg --print-architecture).changes
lintian --fail-on error,warning "$changes"
# The AppStream metadata as the package ships it; no network: the
# validator would fetch the URLs it finds.
shipped=$out/shipped
dpkg-deb -x "$out/boxdot_${version}_$(dpkg --print-architecture).deb" "$shipped"
appstreamcli validate --no-net "$shipped"/usr/share/metainfo/*.metainfo.xml
deb=$out/boxdot_${version}_$(dpkg --print-architecture).deb
echo "Package: $deb"
# The installed package's own tests (debian/tests), as Debian's CI runs them;
# the null testbed is this machine: it installs the package here.
echo "Its tests: autopkgtest $deb $out/boxdot_${version}.dsc -- null"
