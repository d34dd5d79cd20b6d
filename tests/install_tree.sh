#!/usr/bin/env bash
# cmake --install into a temporary prefix: exactly the expected files, a
# valid desktop entry and metainfo, and the installed game running from a
# directory of its own.
# Called as: bash install_tree.sh <morlex binary> <build dir> <source dir>
set -u
build=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source/tests/support/installed_game.sh"

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install" 2>&1 ||
  { echo "FAIL: cmake --install:"; cat "$work/install"; exit 1; }
check_file_list "$prefix" || exit 1
check_validators "$prefix" || exit 1
check_installed_game "$prefix/bin/morlex" "$source" || exit 1
echo "PASS: the installed tree, its desktop entry and metainfo, and its game"
