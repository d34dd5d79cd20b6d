#!/usr/bin/env bash
# The zip that a Windows player unpacks: the program, the game's data beside
# it, the licence and the README, nothing of the build's; the program needs
# no DLL but Windows' own, is a window program, and carries its version
# information and its icon.
# Called as: bash windows_package.sh <morlex.exe> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }

zip=$(ls "$build"/morlex-*-windows.zip 2>/dev/null | head -1)
[ -n "$zip" ] || fail "no zip in $build"
folder=$(basename "$zip" -windows.zip)
listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip") ||
  fail "$zip cannot be read"
expected=$(cd "$3/data" && ls *.FNT *.DSC *.mrx | sed "s|^|$folder/data/|"
  printf '%s\n' "$folder/morlex.exe" "$folder/LICENSE.txt" "$folder/README.txt")
[ "$(grep -v '/$' <<<"$listing" | sort)" = "$(sort <<<"$expected")" ] ||
  fail "the zip holds $(tr '\n' ' ' <<<"$listing"), not $(tr '\n' ' ' <<<"$expected")"
echo "ok: the zip holds the program, its data, LICENSE.txt and README.txt"

# Windows' own DLLs, which every Windows has.
system_dlls="ADVAPI32 GDI32 IMM32 KERNEL32 OLE32 OLEAUT32 SETUPAPI SHELL32 USER32 VERSION
  WINMM MSVCRT"
objdump=x86_64-w64-mingw32-objdump
for dll in $($objdump -p "$morlex" | awk '/DLL Name:/ { print toupper($3) }'); do
  grep -qw "${dll%.DLL}" <<<"$system_dlls" || fail "morlex.exe needs $dll"
done
echo "ok: morlex.exe imports Windows' own DLLs alone"
$objdump -p "$morlex" | grep -q 'Subsystem.*(Windows GUI)' || fail "morlex.exe is not a window program"
echo "ok: morlex.exe is a window program"

# The version information's strings are UTF-16, and the icon's images PNGs.
description=$(printf 'MORLEX, the mine-finding puzzle' | iconv -t UTF-16LE | od -An -tx1 | tr -d ' \n')
od -An -tx1 -v "$morlex" | tr -d ' \n' | grep -q "$description" ||
  fail "morlex.exe has no version information"
echo "ok: morlex.exe carries its version information"
pngs=$(grep -c -a $'\x89PNG' "$morlex")
[ "$pngs" -ge 1 ] || fail "morlex.exe carries no icon images"
echo "ok: morlex.exe carries its icon"
echo "PASS: the Windows zip is what a player needs"
