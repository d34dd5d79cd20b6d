#!/usr/bin/env bash
# The Debian package as dpkg-buildpackage builds it from debian/ (make deb):
# lintian finds nothing to say, its fields and files are where Debian puts
# a game's, and installed by dpkg into a scratch root, the game runs from
# there (headless, and in a window that keeps its high scores in the
# player's $XDG_DATA_HOME), and a purge takes away all but the player's data.
# Called as: bash debian_package.sh <morlex binary> <build dir> <source dir>
set -u
build=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
game=""
x_server=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT
source "$source/tests/support/installed_game.sh"
source "$source/tests/support/x_display.sh"

for tool in dpkg-buildpackage dh lintian dpkg-deb; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# Without its tests: make test runs them on its own builds.
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" JOBS=${JOBS:-4} \
  bash "$source/scripts/build-deb.sh" "$work/out" >"$work/build" 2>&1 ||
  { echo "FAIL: the package build:"; cat "$work/build"; exit 1; }
version=$(awk -F'[ )]' '/^project\(morlex VERSION/ { print $3 }' "$source/CMakeLists.txt")
package=$work/out/morlex_${version}_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "FAIL: no $package"; ls "$work/out"; exit 1; }

# Every tag lintian knows, informational and pedantic ones too; the
# overrides in debian/ say why a tag does not apply.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$work"/out/morlex_*.changes 2>&1 | grep -v 'running with root privileges' >"$work/lintian"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] && [ ! -s "$work/lintian" ] ||
  { echo "FAIL: lintian (status $status):"; cat "$work/lintian"; exit 1; }

field() { dpkg-deb -f "$package" "$1"; }
for expected in "Package morlex" "Section games" "Version $version" \
  "Maintainer MORLEX developers <developers@morlex.invalid>"; do
  [ "$(field "${expected%% *}")" = "${expected#* }" ] ||
    { echo "FAIL: ${expected%% *} is '$(field "${expected%% *}")'"; exit 1; }
done
for library in libsdl2 libsamplerate0 libpng16; do
  field Depends | grep -q "$library" ||
    { echo "FAIL: Depends lacks $library: $(field Depends)"; exit 1; }
done

# The install tree's files where Debian keeps a game's, and its documents.
dpkg-deb -x "$package" "$work/unpacked" || { echo "FAIL: dpkg-deb -x"; exit 1; }
packaged_files() {
  {
    expected_files | sed -e 's|^bin/|games/|' -e 's|^share/morlex/|share/games/morlex/|' \
      -e 's|\.6$|.6.gz|'
    echo share/doc/morlex/changelog.gz
    echo share/doc/morlex/copyright
  } | LC_ALL=C sort
}
found=$(cd "$work/unpacked/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$(packaged_files)" ] ||
  { echo "FAIL: the package's files:"; diff <(packaged_files) <(echo "$found"); exit 1; }
dpkg-deb -c "$package" | awk '$2 != "root/root" { bad = 1; print "FAIL: " $0 } END { exit bad }' ||
  exit 1
check_validators "$work/unpacked/usr" || exit 1
# Built reproducibly: the binary names no folder of the build.
! strings "$work/unpacked/usr/games/morlex" | grep -F "$work" ||
  { echo "FAIL: the packaged binary names the folder it was built in"; exit 1; }

# Installed into a scratch root; its libraries are this machine's.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
: >"$root/var/lib/dpkg/status"
in_root() { dpkg --root="$root" --force-not-root --force-depends "$@" >>"$work/dpkg" 2>&1; }
in_root --install "$package" || { echo "FAIL: dpkg --install:"; cat "$work/dpkg"; exit 1; }
installed=$root/usr/games/morlex
check_installed_game "$installed" "$source" || exit 1

# The window: the high-score page creates the score file, which goes to the
# player's data, not to the installed data, whoever plays.
player=$root/home/player
mkdir -p "$player"
if start_x_display; then
  env -C "$player" HOME="$player" XDG_DATA_HOME="$player/.local/share" SDL_AUDIODRIVER=dummy \
    "$installed" >"$work/game.log" 2>&1 &
  game=$!
  shot=$work/shot.png
  find_game_window || { echo "FAIL: no window of the installed game"; cat "$work/game.log"; exit 1; }
  await_screen 10 shows_banner || { echo "FAIL: no sound question"; cat "$work/game.log"; exit 1; }
  answer_question 2 || { echo "FAIL: no title page"; cat "$work/game.log"; exit 1; }
  click_ok
  await_screen 20 shows_menu || { echo "FAIL: no menu"; exit 1; }
  scores=$player/.local/share/morlex/morlex.hsc
  for _ in $(seq 100); do
    # HIGH-SCORES, whose face is centred on pixel (159, 68).
    [ -s "$scores" ] && break
    point_at_pixel 159 68
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
  done
  [ "$(stat -c %s "$scores" 2>/dev/null)" = 1260 ] ||
    { echo "FAIL: no 60 records in $scores"; find "$root" -name '*.hsc'; cat "$work/game.log"; exit 1; }
  "$build/tests/close_window" MORLEX || { echo "FAIL: could not close the window"; exit 1; }
  await_game_exit && [ "$status" = 0 ] || { echo "FAIL: the window did not end well"; exit 1; }
  stop_x_display
  window="and in a window, "
else
  echo "SKIP (window part): Xvfb could not start on :61 to :64"
  mkdir -p "$player/.local/share/morlex"
  : >"$player/.local/share/morlex/morlex.hsc"
  window=""
fi
[ -z "$(find "$root/usr" -name '*.hsc')" ] ||
  { echo "FAIL: scores written into the installed tree"; exit 1; }

# A purge leaves dpkg's own records and the player's data, nothing else.
in_root --purge morlex || { echo "FAIL: dpkg --purge:"; cat "$work/dpkg"; exit 1; }
left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' \
  ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*' ! -path ./home ! -path ./home/player \
  ! -path './home/player/.local' ! -path './home/player/.local/share' \
  ! -path './home/player/.local/share/morlex' ! -path './home/player/.local/share/morlex/*')
[ -z "$left" ] || { echo "FAIL: the purge left:"; echo "$left"; exit 1; }
[ -f "$player/.local/share/morlex/morlex.hsc" ] || { echo "FAIL: the purge took the scores"; exit 1; }
echo "PASS: the Debian package: lintian, its fields and files, the installed game headless" \
  "${window}a purge that keeps only the player's scores"
