#!/usr/bin/env bash
# Installs the Debian packages that a make target needs: "build" for building
# and running the game, "deb" for its Debian package, "web" for the browser
# page, "windows" for the Windows edition, "test" for all that and the whole
# test suite (with the browser tests' npm packages, as their lock file names
# them, in tests/web), "bench" for the test suite's packages and the peers
# that bench/peers.sh measures the game beside.
# As root it installs what is missing; otherwise it prints the command.
#   scripts/setup.sh build|deb|web|windows|test|bench
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsamplerate0-dev libpng-dev libx11-dev libwayland-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils libxtst-dev libxext-dev weston imagemagick sox valgrind pulseaudio
  desktop-file-utils appstream man-db bsdextrautils python3 git
  debhelper lintian file
  emscripten chromium
  wine wine64
)
deb_packages=(debhelper)
bench_packages=(xdemineur sgt-puzzles gnome-mines)
web_packages=(emscripten)
# The cross compiler and zlib for Windows; apt-get source unpacks the
# libraries' source packages with dpkg-source.
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  deb) packages=("${build_packages[@]}" "${deb_packages[@]}") ;;
  web) packages=("${build_packages[@]}" "${web_packages[@]}") ;;
  windows) packages=("${build_packages[@]}" "${windows_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${build_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: $0 build|deb|web|windows|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The browser tests' Node.js and npm may come from elsewhere than Debian;
# any on PATH will do.
if [ "$1" = test ] || [ "$1" = bench ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

if { [ "$1" = test ] || [ "$1" = bench ]; } &&
  { [ ! -d tests/web/node_modules ] ||
    [ tests/web/package-lock.json -nt tests/web/node_modules ]; }; then
  echo "Installing the browser tests' npm packages"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  touch tests/web/node_modules
fi
exit 0
