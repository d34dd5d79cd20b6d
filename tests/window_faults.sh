#!/usr/bin/env bash
# The real window when its machine turns against it: SIGTERM at the sound
# question, SIGINT on the title page, SIGTERM after a click while the
# dissolve plays its sounds, SIGTERM while a fast mouse moves over the
# menu, the window's connection killed on the menu, and the X server
# killed under the running game. Each time the game must end (a signal
# ends it as the close button does, with status 0; a lost display with a
# message and a failure status), and the high-score file it holds must be
# as it was, with nothing left beside it.
# Called as: bash window_faults.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert

work=$(mktemp -d)
game=""
game_log="$work/game.log"
trap end_window_check EXIT

scores="$build/tests/score_file"
[ -x "$scores" ] || fail "$scores was not built"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
export SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$work/data"
cp "$3"/data/*.FNT "$3"/data/*.DSC "$3"/data/*.mrx "$work/data/"
# A high-score file with one record, which none of these runs may touch.
"$scores" "$work/data/morlex.hsc" 80 95 "Held Record" || fail "no high-score file"
cp "$work/data/morlex.hsc" "$work/held.hsc"

X_SCREEN=1024x768x24 start_x_display || fail "no X server"

# Started with the default action for SIGINT, which a shell that runs it in
# the background would otherwise leave ignored.
start_game() {
  env --default-signal=INT "$morlex" --data-dir="$work/data" \
    >"$work/game.log" 2>&1 &
  game=$!
  await_game_window || fail "no window"
}

# Waits for the game to end; checks how it ended and that the high-score
# file is whole and untouched.
expect_end() {
  local what=$1 wanted=$2
  await_game_exit 60 || fail "$what: the game still runs after 60 s"
  if [ "$wanted" = 0 ] && [ "$status" != 0 ]; then
    fail "$what: status $status"
  fi
  if [ "$wanted" = failure ] && { [ "$status" = 0 ] || [ "$status" -gt 128 ]; }; then
    fail "$what: status $status, not a failure of its own"
  fi
  cmp -s "$work/data/morlex.hsc" "$work/held.hsc" ||
    fail "$what: the high-score file changed"
  if ls -A "$work/data" | grep -q '\.tmp$'; then
    fail "$what: a temporary file is left in the data directory"
  fi
  echo "ok: $what: ended with status $status"
}

start_game
await_screen 60 shows_banner || fail "no sound question"
kill -TERM "$game"
expect_end "SIGTERM at the sound question" 0

start_game
answer_question 1 || fail "the title page did not come"
kill -INT "$game"
expect_end "SIGINT on the title page" 0

# An impatient click during the dissolve waits for the game to look at the
# mouse; the signal must not wait behind it.
start_game
answer_question 1 || fail "the title page did not come"
click_ok
await_screen 60 eval '! shows_title' || fail "the dissolve did not begin"
click_pixel 100 64
kill -TERM "$game"
expect_end "SIGTERM after a click while the dissolve plays its sounds" 0

# A fast mouse over the window sends moves on and on; the signal must not
# wait for them to stop.
mover=""
stop_helpers() {
  [ -n "$mover" ] && kill "$mover" 2>/dev/null && wait "$mover" 2>/dev/null
  mover=""
}
start_game
answer_question 2 || fail "the title page did not come"
open_menu || fail "the menu did not come"
moves=()
for i in $(seq 200); do
  moves+=(mousemove $((left + (i * 37) % width)) $((top + (i * 23) % height)))
done
while :; do xdotool "${moves[@]}"; done &
mover=$!
sleep 1
kill -TERM "$game"
expect_end "SIGTERM while a fast mouse moves over the menu" 0
stop_helpers

start_game
answer_question 2 || fail "the title page did not come"
open_menu || fail "the menu did not come"
xdotool windowkill "$window"
expect_end "the window's connection killed on the menu" failure
grep -q . "$work/game.log" || fail "nothing was said about the lost window"

start_game
answer_question 2 || fail "the title page did not come"
open_menu || fail "the menu did not come"
kill_x_display
expect_end "the X server killed under the game" failure
echo "the game said: $(head -1 "$work/game.log")"
