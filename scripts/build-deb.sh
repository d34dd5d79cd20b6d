#!/usr/bin/env bash
# Builds the Debian package as a packager would, with dpkg-buildpackage
# -us -uc -b, in a copy of this checkout's files (tracked and new, as they
# are now) so that the checkout stays clean; the .deb, .buildinfo and
# .changes land in OUT_DIR. DEB_BUILD_OPTIONS is passed on (make test uses
# nocheck); parallel=N is added from JOBS or the processor count.
#   scripts/build-deb.sh OUT_DIR
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: $0 OUT_DIR}")
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
tree=$out/morlex-$version
rm -rf "$tree"
mkdir -p "$tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$tree")
options=${DEB_BUILD_OPTIONS:-}
[[ $options == *parallel=* ]] || options="$options parallel=${JOBS:-$(nproc)}"
(cd "$tree" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b) \
  >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; echo "dpkg-buildpackage failed: $out/build.log" >&2; exit 1; }
rm -rf "$tree"
ls "$out"/morlex_"$version"_*.deb
