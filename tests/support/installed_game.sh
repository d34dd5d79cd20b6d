# Shared by the checks of an installed tree (make install, the Debian
# package): the files it must hold, and the installed game run from a
# directory of its own. Source it; the functions print what fails and
# return 1.

# The files below the prefix, sorted.
expected_files() {
  local size
  {
    echo bin/morlex
    echo lib/morlex/libmorlex-null-egl.so
    echo share/applications/org.morlex.Morlex.desktop
    for size in 16 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/org.morlex.Morlex.png"
    done
    echo share/man/man6/morlex.6
    echo share/metainfo/org.morlex.Morlex.metainfo.xml
    for file in MORLEX.DSC MORLEX.FNT click.mrx letter.mrx reveal.mrx \
      you_lost.mrx you_won.mrx; do
      echo "share/morlex/$file"
    done
  } | LC_ALL=C sort
}

# write_tour_recording VERSION SOURCE: a recording of the README's tour that
# ends with QUIT, for a headless replay of a built or installed game.
write_tour_recording() {
  echo "morlex-recording 1"
  echo "version $1"
  cat "$2/docs/screenshots/tour.script"
  # The menu from the game, then QUIT, which ends the game as it goes down.
  printf 'idle 1\nmove 316 192\nidle 1\npress left\nidle 1\nrelease\n'
  printf 'idle 1\nmove 160 128\nidle 1\npress left\nend\n'
}

# check_file_list PREFIX: exactly the expected files, nothing else.
check_file_list() {
  local found
  found=$(cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  if [ "$found" != "$(expected_files)" ]; then
    echo "FAIL: the installed files differ from the expected list:"
    diff <(expected_files) <(echo "$found")
    return 1
  fi
}

# check_validators PREFIX: the desktop entry and the AppStream metainfo.
check_validators() {
  desktop-file-validate "$1/share/applications/org.morlex.Morlex.desktop" ||
    { echo "FAIL: desktop-file-validate"; return 1; }
  appstreamcli validate --no-net \
    "$1/share/metainfo/org.morlex.Morlex.metainfo.xml" >"$work/appstream" 2>&1 ||
    { echo "FAIL: appstreamcli validate:"; cat "$work/appstream"; return 1; }
}

# check_installed_game BINARY SOURCE: from a directory of its own, away from
# the build and with a home of its own, the game answers --version and
# replays the README's script to QUIT headless, on the data installed
# beside it.
check_installed_game() {
  local game=$1 source=$2 elsewhere="$work/elsewhere" version
  mkdir -p "$elsewhere/home"
  version=$(cd "$elsewhere" && "$game" --version) ||
    { echo "FAIL: $game --version"; return 1; }
  [ "$version" = "morlex $(awk -F'[ )]' '/^project\(morlex VERSION/ { print $3 }' \
    "$source/CMakeLists.txt")" ] || { echo "FAIL: --version says '$version'"; return 1; }
  write_tour_recording "${version#morlex }" "$source" >"$elsewhere/tour.mrr"
  (cd "$elsewhere" && HOME="$elsewhere/home" XDG_DATA_HOME= XDG_DATA_DIRS=/nonexistent \
    "$game" --replay=tour.mrr --headless >"$work/replay" 2>&1) ||
    { echo "FAIL: the installed game's replay:"; cat "$work/replay"; return 1; }
  grep -q "matches its recording" "$work/replay" ||
    { echo "FAIL: the installed game's replay:"; cat "$work/replay"; return 1; }
  [ -z "$(ls -A "$elsewhere/home")" ] ||
    { echo "FAIL: the replay wrote into the home directory"; return 1; }
}
