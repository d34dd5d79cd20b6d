#!/usr/bin/env bash
# The real SDL2 window on a private X server: it opens at its default size,
# shows the banner and the blinking sound question, takes the answer key,
# reaches the menu through a click on OK (whose sound reaches the audio
# device), and ends with status 0 when its close button is pressed.
# Called as: bash sdl_smoke.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert identify od

work=$(mktemp -d)
shot="$work/shot.png"
game=""
game_log="$work/out"
trap end_window_check EXIT

closer="$build/tests/close_window"
[ -x "$closer" ] || fail "$closer was not built (libx11-dev missing?)"
start_x_display || fail "no X server"

# Started away from the data, as a player would from a menu: the game finds
# its data in the build tree. The sound goes to a file instead of a device.
cd "$work"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" HOME="$work" \
  "$morlex" >"$work/out" 2>&1 &
game=$!

await_game_window || fail "no window"
# The largest whole multiple of 320 x 240 that fits 1280 x 1024.
[ "$width" = 1280 ] && [ "$height" = 960 ] ||
  fail "window is ${width}x${height}, expected 1280x960"

await_screen 60 shows_banner || fail "no blue banner with yellow text"
# The question's line blinks: its yellow comes and goes.
yellow=()
deadline=$((SECONDS + 60))
until [ "$(printf '%s\n' "${yellow[@]}" | sort -u | wc -l)" -ge 2 ]; do
  [ "$SECONDS" -lt "$deadline" ] ||
    fail "the question's line does not blink (yellow shares: ${yellow[*]})"
  take_shot "$shot"
  yellow+=("$(colour_share "$shot" FFFF55)")
done

# Fullscreen switches and screenshots leave no key for the question. F12
# comes last, so that its message tells that the game has had them all.
xdotool key alt+Return alt+Return F11 F11 F12
said_where() { grep -q "screenshot saved as $work/morlex-.*png" "$work/out"; }
deadline=$((SECONDS + 60))
until said_where; do
  [ "$SECONDS" -lt "$deadline" ] || fail "F12 did not say where it saved a screenshot"
  sleep 0.1
done
identify "$work"/morlex-*.png | grep -q "PNG 1600x1200" ||
  fail "F12 saved no 1600 x 1200 PNG"
window_geometry || fail "the window went"
await_screen 60 shows_banner || fail "a fullscreen switch or F12 answered the question"

answer_question 1 || fail "no title page after the answer key"
click_ok
await_screen 60 shows_menu || fail "no menu after a click on OK"

# The click's sound reached the audio device.
[ -s "$work/sound.raw" ] || fail "no sound reached the audio device"
heard_sound "$work/sound.raw" || fail "the audio device got only silence"

"$closer" MORLEX || fail "could not ask the window to close"
await_game_exit || fail "still running 30 s after the close request"
[ "$status" = 0 ] || fail "exit status $status after the close request"
echo "PASS: window, banner, blink, answer key, OK click and sound, close"
