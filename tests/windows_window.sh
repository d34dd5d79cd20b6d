#!/usr/bin/env bash
# The Windows program under Wine shows, pixel for pixel, what the Linux
# program's X11 window shows on the same X server: the title page after
# the sound question's key, the menu after the dissolve, the high-score
# page, the menu in fullscreen after F11 and in the window again after
# Alt+Enter, the mine-count dialog and a board with a flag, each reached by
# the same keys and clicks; QUIT ends it with status 0. Its sound reaches
# Wine's audio device, and the high-score file that the high-score page
# makes lands in the player's application data, not beside the program.
# Wine runs in a prefix of its own here, its server started once the X
# server runs: Wine's desktop takes the display that its server first saw.
# Called as:
#   bash windows_window.sh <morlex.exe> <build dir> <source dir> <Linux morlex>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
linux_morlex=$(realpath "$4")
source "$3/tests/support/x_display.sh"
source "$3/tests/support/window_tour.sh"
source "$3/tests/support/wine.sh"

require_tools Xvfb xauth xdotool xwininfo import convert compare wine

work=$(mktemp -d)
shot="$work/shot.png"
game=""
x_server=""
game_log="$work/out"
stop_helpers() { stop_wine; }
trap end_window_check EXIT

start_x_display || fail "no X server"
start_wine "$build/wine-window" || fail "Wine did not start"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
cd "$work" || exit 1

# The desktop's pointer at the picture's top left pixel, where the game
# draws its own pointer alike on both.
pointer_to_corner() { xdotool mousemove "$left" "$top"; }

# The high-score page from the menu, and back.
visit_scores() {
  click_picture 159 68
  await_colour 280 175 AAAAAA "the high-score page's OK button"
  pointer_to_corner
  $1 scores "the high-score page after HIGH-SCORES"
  click_picture 280 170
  await_screen 30 shows_menu || fail "no menu after the high-score page's OK"
  pointer_to_corner
}

# await_window_size WxH: waits up to 10 s for the game's window to have
# that size, and reads its place again.
await_window_size() {
  for _ in $(seq 50); do
    window_geometry && [ "${width}x$height" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# The menu in fullscreen by F11, letterboxed on the whole screen, and back
# in the window by Alt+Enter.
fullscreen_and_back() {
  xdotool key F11
  await_window_size 1280x1024 || fail "F11 made no fullscreen window (${width}x$height)"
  top=$((top + 32)) height=960
  pointer_to_corner
  expect_reference menu "the menu in fullscreen after F11"
  xdotool key alt+Return
  await_window_size 1280x960 || fail "Alt+Enter did not bring the window back"
  pointer_to_corner
  expect_reference menu "the menu in the window again after Alt+Enter"
}
scores_and_fullscreen() {
  visit_scores "$1"
  fullscreen_and_back
}

# The Linux program plays on a copy of its data, where its high-score page
# writes the score file instead of into the Linux build.
mkdir -p "$work/data"
cp "$(dirname "$linux_morlex")"/data/*.{FNT,DSC,mrx} "$work/data/"
(cd "$work/data" && SDL_AUDIODRIVER=dummy exec "$linux_morlex" --scale=4) >"$work/out" 2>&1 &
game=$!
await_game_window || fail "no X11 window of the Linux program"
[ "${width}x$height" = 1280x960 ] || fail "the X11 window is ${width}x$height, not 1280x960"
play keep visit_scores 1

scores_folder=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -ipath '*/AppData/Roaming' | head -1)
[ -n "$scores_folder" ] || fail "the Wine prefix has no roaming application data folder"
rm -rf "$scores_folder/MORLEX"
: >"$wine_sound"

wine "$morlex" --scale=4 >"$work/out" 2>&1 &
game=$!
await_game_window 120 || fail "no window of the Windows program"
[ "${width}x$height" = 1280x960 ] || fail "the Windows window is ${width}x$height, not 1280x960"
# Without a window manager nobody gives Wine's window the keyboard.
xdotool windowfocus "$window"
play expect scores_and_fullscreen 1

[ "$(tr -d '\000' <"$wine_sound" | head -c 4096 | wc -c)" -ge 4096 ] ||
  fail "no sound reached Wine's audio device ($(stat -c %s "$wine_sound") bytes)"
echo "ok: the sound reached Wine's audio device ($(stat -c %s "$wine_sound") bytes)"
scores=$(find "$scores_folder/MORLEX" -maxdepth 1 -iname morlex.hsc 2>/dev/null)
[ -n "$scores" ] && [ "$(stat -c %s "$scores")" = 1260 ] ||
  fail "no high-score file of 60 records in $scores_folder/MORLEX"
[ -z "$(find "$(dirname "$morlex")" -maxdepth 2 -iname morlex.hsc)" ] ||
  fail "a high-score file beside the program"
echo "ok: the high-score file is in the player's application data (${scores#"$WINEPREFIX/"})"
echo "PASS: the Windows program shows the Linux window's pictures under Wine"
