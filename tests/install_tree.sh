#!/usr/bin/env bash
# Installs go where they are told: cmake --install --prefix, make install
# PREFIX=, and DESTDIR staging; exactly the expected files, a valid desktop
# entry and metainfo; the installed game, in its prefix and in one moved as
# a whole, runs from a directory of its own on the data beside it; and its
# binary names no folder of the build or the sources.
# Called as: bash install_tree.sh <morlex binary> <build dir> <source dir>
set -u
build=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source/tests/support/installed_game.sh"

for tool in desktop-file-validate appstreamcli objcopy strings; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
cmake --install "$build" --prefix "$work/first" >"$work/install" 2>&1 ||
  { echo "FAIL: cmake --install:"; cat "$work/install"; exit 1; }
(cd "$source" && env -u MAKEFLAGS -u MAKELEVEL make install BUILD="$build" \
  PREFIX="$work/second") >"$work/install" 2>&1 ||
  { echo "FAIL: make install PREFIX=:"; cat "$work/install"; exit 1; }
(cd "$source" && env -u MAKEFLAGS -u MAKELEVEL DESTDIR="$work/stage" make install \
  BUILD="$build" PREFIX=/opt/morlex) >"$work/install" 2>&1 ||
  { echo "FAIL: DESTDIR= make install:"; cat "$work/install"; exit 1; }
for prefix in "$work/first" "$work/second" "$work/stage/opt/morlex"; do
  check_file_list "$prefix" || exit 1
done
[ "$(cd "$work/stage" && find . -mindepth 1 -maxdepth 1)" = ./opt ] ||
  { echo "FAIL: the staged install left its prefix"; exit 1; }
check_validators "$work/first" || exit 1

mv "$work/second" "$work/moved"
for prefix in "$work/first" "$work/moved"; do
  check_installed_game "$prefix/bin/morlex" "$source" || exit 1
done

# What the binary itself holds, its debugging information aside; a
# sanitizer's build also keeps its source locations, and is not for players.
objcopy --strip-debug "$work/first/bin/morlex" "$work/stripped"
folders=("$build" "$source")
grep -q '^MORLEX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && folders=()
for folder in "${folders[@]}"; do
  if strings "$work/stripped" | grep -qF "$folder"; then
    echo "FAIL: the installed binary names $folder:"
    strings "$work/stripped" | grep -F "$folder"
    exit 1
  fi
done
echo "PASS: installs where told, a moved prefix, no build or source folder in the binary"
