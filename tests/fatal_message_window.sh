#!/usr/bin/env bash
# A fatal sound error in the real window: with a BLASTER value that names no
# usable DMA channel, the first sound (the title's OK click) ends the game
# with " Bad DMA Channel specified!" on the graphics page. The window keeps
# showing it until the player has seen it (a key press here), the message
# also goes to standard error, and the exit status says that it failed.
# Called as: bash fatal_message_window.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
source "$3/tests/support/x_display.sh"

work=$(mktemp -d)
shot="$work/shot.png"
game=""
x_server=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$shot" ] && cp "$shot" "$build/fatal_message_window_failure.png" &&
    echo "screen saved as $build/fatal_message_window_failure.png"
  echo "--- the game's output:"
  cat "$work/out" 2>/dev/null
  exit 1
}

for tool in xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
X_DISPLAYS="101 102 103 104" start_x_display ||
  { echo "SKIP: Xvfb could not start on :101 to :104"; exit 0; }

cd "$work"
BLASTER="A220 I5 D9" SDL_AUDIODRIVER=dummy HOME="$work" \
  "$morlex" >"$work/out" 2>&1 &
game=$!

find_game_window || fail "no window titled MORLEX within 10 s"
await_screen 10 shows_banner || fail "no banner"
answer_question 1 || fail "no title page after the answer 1"
title_white=$(colour_share "$shot" FFFFFF)
click_ok

# The message is drawn in white over the title page.
shows_more_white() { greater "$(colour_share "$shot" FFFFFF)" "$title_white"; }
await_screen 5 shows_more_white || fail "no message on the screen after the OK click"
sleep 1
kill -0 "$game" 2>/dev/null || fail "the window went before the message could be read"
take_shot "$shot"
shows_more_white || fail "the message is gone from the window"
grep -q "Bad DMA Channel specified!" "$work/out" ||
  fail "the message did not reach standard error"

xdotool key space
await_game_exit || fail "still running 5 s after a key was pressed"
[ "$status" != 0 ] || fail "exit status 0 after a fatal error"
echo "PASS: the fatal message stays in the window until a key, on standard error too, status $status"
