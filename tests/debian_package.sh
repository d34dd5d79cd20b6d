#!/usr/bin/env bash
# The Debian package (cpack -G DEB, make deb): its control fields, exactly
# the installed tree below /usr, and the game unpacked from it running from
# a directory of its own.
# Called as: bash debian_package.sh <morlex binary> <build dir> <source dir>
set -u
build=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source/tests/support/installed_game.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup.sh installs dpkg-dev)"; exit 1; }
done
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack" 2>&1) ||
  { echo "FAIL: cpack -G DEB:"; cat "$work/cpack"; exit 1; }
package=$(ls "$work"/out/morlex_*.deb 2>/dev/null | head -1)
[ -n "$package" ] || { echo "FAIL: no package made"; cat "$work/cpack"; exit 1; }

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = morlex ] || { echo "FAIL: Package is '$(field Package)'"; exit 1; }
[ "$(field Section)" = games ] || { echo "FAIL: Section is '$(field Section)'"; exit 1; }
version=$(awk -F'[ )]' '/^project\(morlex VERSION/ { print $3 }' "$source/CMakeLists.txt")
[ "$(field Version)" = "$version" ] || { echo "FAIL: Version is '$(field Version)'"; exit 1; }
for library in libsdl2 libsamplerate0 libpng16; do
  field Depends | grep -q "$library" ||
    { echo "FAIL: Depends lacks $library: $(field Depends)"; exit 1; }
done
dpkg-deb -I "$package" >/dev/null || { echo "FAIL: dpkg-deb -I"; exit 1; }

# Every entry below ./usr/, files as the install makes them, owned by root.
dpkg-deb -c "$package" >"$work/contents" || { echo "FAIL: dpkg-deb -c"; exit 1; }
awk '$2 != "root/root" || $6 !~ /^\.\/usr\// { bad = 1; print "FAIL: " $0 }
     END { exit bad }' "$work/contents" || exit 1
dpkg-deb -x "$package" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
check_file_list "$work/root/usr" || exit 1
check_validators "$work/root/usr" || exit 1
check_installed_game "$work/root/usr/bin/morlex" "$source" || exit 1
echo "PASS: the Debian package, its contents and its game"
