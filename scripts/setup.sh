#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# As root it installs what is missing; otherwise it prints the command.
#   setup.sh          what the desktop game's build and its tests need
#   setup.sh --web    and the browser build's toolchain
#   setup.sh --tests  and what the browser tests need: the toolchain, a
#                     browser, Node.js and the tests' npm packages
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsamplerate0-dev libpng-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick sox valgrind pulseaudio
  desktop-file-utils appstream man-db bsdextrautils python3
)
web_packages=(emscripten)
test_packages=(chromium)

want_web=0 want_tests=0
for argument in "$@"; do
  case "$argument" in
    --web) want_web=1 ;;
    --tests) want_web=1 want_tests=1 ;;
    *) echo "usage: setup.sh [--web] [--tests]" >&2; exit 2 ;;
  esac
done
[ $want_web -eq 1 ] && packages+=("${web_packages[@]}")
[ $want_tests -eq 1 ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js and npm may come from elsewhere than Debian; any on PATH will do.
if [ $want_tests -eq 1 ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The browser tests' packages, as their lock file names them, in
# tests/web/node_modules.
if [ $want_tests -eq 1 ] &&
  { [ ! -d tests/web/node_modules ] ||
    [ tests/web/package-lock.json -nt tests/web/node_modules ]; }; then
  echo "Installing the browser tests' npm packages"
  (cd tests/web && npm ci --no-audit --no-fund)
  touch tests/web/node_modules
fi
exit 0
