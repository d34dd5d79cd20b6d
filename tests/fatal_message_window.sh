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
# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert

work=$(mktemp -d)
shot="$work/shot.png"
game=""
game_log="$work/out"
trap end_window_check EXIT

start_x_display || fail "no X server"

cd "$work"
BLASTER="A220 I5 D9" SDL_AUDIODRIVER=dummy HOME="$work" \
  "$morlex" >"$work/out" 2>&1 &
game=$!

await_game_window || fail "no window"
answer_question 1 || fail "no title page after the answer 1"
title_white=$(colour_share "$shot" FFFFFF)
click_ok

# The message is drawn in white over the title page.
shows_more_white() { greater "$(colour_share "$shot" FFFFFF)" "$title_white"; }
await_screen 60 shows_more_white || fail "no message on the screen after the OK click"
# A second later, untouched, it is still there.
sleep 1
game_runs || fail "the window went before the message could be read"
take_shot "$shot"
shows_more_white || fail "the message is gone from the window"
grep -q "Bad DMA Channel specified!" "$work/out" ||
  fail "the message did not reach standard error"

xdotool key space
await_game_exit || fail "still running 30 s after a key was pressed"
[ "$status" != 0 ] || fail "exit status 0 after a fatal error"
echo "PASS: the fatal message stays in the window until a key, on standard error too, status $status"
