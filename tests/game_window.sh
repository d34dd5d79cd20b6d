#!/usr/bin/env bash
# The real window on a bare X server: the sound question answered with a
# key, the title's OK, the dissolve into the menu, NEW GAME, the mine-count
# dialog, a few clicks on the board, and QUIT, each checked at a few pixels
# of a screenshot of the window.
set -euo pipefail
morlex=$1

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 0
  fi
done

# shellcheck source=support/x_display.sh
source "$(dirname "$0")/support/x_display.sh"
pick_free_display 51 52 53 54 || {
  echo "no free display among :51 to :54" >&2
  exit 1
}

work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_own_x_server "$work/xvfb.log"

# A home of its own, so that nothing of the player's is read or written.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
export SDL_AUDIODRIVER=dummy
"$morlex" >"$work/game.log" 2>&1 &
game=$!

await_shown_game_window "$work/game.log"
echo "window $WIDTH x $HEIGHT"

# The window point at the middle of picture pixel (x, y).

# The colour of picture pixel (x, y) in a fresh screenshot, as RRGGBB.

# Waits until picture pixel (x, y) shows `colour`; fails after 10 s.
expect_colour() {
  local x=$1 y=$2 colour=$3 what=$4 seen=""
  for _ in $(seq 50); do
    seen=$(window_colour_at "$x" "$y")
    if [ "$seen" = "$colour" ]; then
      echo "ok: $what"
      return 0
    fi
    sleep 0.2
  done
  cp "$work/shot.png" "${TMPDIR:-/tmp}/game_window_failure.png"
  echo "FAILED: $what: pixel ($x, $y) is $seen, not $colour" \
    "(screenshot in ${TMPDIR:-/tmp}/game_window_failure.png)" >&2
  exit 1
}

black=000000
grey=AAAAAA
red=AA0000

# Sound off, so that no sound card is needed. The game throws away the
# first key it reads when the question appears; a key typed before that is
# lost, so the answer is given again until the title comes.
xdotool windowfocus "$window" 2>/dev/null || true
for _ in $(seq 10); do
  sleep 1
  xdotool key 2
  sleep 0.5
  [ "$(window_colour_at 230 155)" = "$grey" ] && break
done
expect_colour 230 155 $grey "the title's OK button"
expect_colour 100 90 $black "the text panel of the title page"
window_click 232 152
expect_colour 100 90 $grey "the menu's NEW GAME button after the dissolve"
expect_colour 65 35 $black "the menu panel"

window_click 100 64
expect_colour 85 115 $black "the mine-count dialog's number box"
window_click 140 120
window_click 220 144
expect_colour 104 104 $grey "a covered cell of the new board"
expect_colour 65 35 $grey "the covered cell where the menu was"

# A flag on cell (28, 16), then a left click on cell (2, 2): uncovered or a
# mine, the cell turns black either way.
window_click 284 164 3
expect_colour 284 162 $red "the flag's pennant"
window_click 24 24
expect_colour 21 21 $black "the clicked cell"
# Off the board the menu opens, unless the game was lost: then the result
# dialog waits for its OK, after which the menu comes.
window_click 4 96
sleep 0.5
if [ "$(window_colour_at 65 35)" != "$black" ]; then
  echo "that cell held a mine: the result dialog's OK"
  window_click 200 96
fi
expect_colour 65 35 $black "the menu"

window_click 160 128
for _ in $(seq 50); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  echo "FAILED: QUIT did not end the program" >&2
  exit 1
fi
wait "$game" || true
game=""
echo "ok: QUIT ended the program"
