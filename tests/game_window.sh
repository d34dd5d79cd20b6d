#!/usr/bin/env bash
# The real window on a bare X server: the sound question answered with a
# key, the title's OK, the dissolve into the menu, NEW GAME, the mine-count
# dialog, a few clicks on the board, and QUIT, each checked at a few pixels
# of a picture of the screen; then the title page once more on an X server
# without shared memory.
# Called as: bash game_window.sh <morlex binary> <build dir> <source dir>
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

X_SCREEN=1024x768x24 start_x_display || fail "no X server"

# A home of its own, so that nothing of the player's is read or written.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
SDL_AUDIODRIVER=dummy "$morlex" >"$work/game.log" 2>&1 &
game=$!

await_game_window || fail "no window"
echo "window $width x $height"

# expect WHAT "X,Y,RRGGBB ...": the picture shows those pixels within 30 s.
expect() {
  await_pixels 30 "$2" || fail "$1: not shown"
  echo "ok: $1"
}

black=000000
grey=AAAAAA
red=AA0000

# Sound off, so that no sound card is needed.
answer_question 2 || fail "no title page after the answer 2"
expect "the title's OK button and its text panel" "230,155,$grey 100,90,$black"
click_pixel 232 152
expect "the menu's NEW GAME button and panel after the dissolve" \
  "100,90,$grey 65,35,$black"
await_screen 30 shows_menu || fail "the menu is not whole"

click_menu 100 64 || fail "the menu took no click on NEW GAME"
expect "the mine-count dialog's number box" "85,115,$black"
click_pixel 140 120
click_pixel 220 144
expect "a covered cell of the new board, and where the menu was" \
  "104,104,$grey 65,35,$grey"

# A flag on cell (28, 16), then a left click on cell (2, 2): uncovered or a
# mine, the cell turns black either way.
click_pixel 284 164 3
expect "the flag's pennant" "284,162,$red"
# A fast mouse's moves all over the window, the last onto cell (27, 16),
# and a few display refreshes later a press with no move of its own: the
# press lands where the last move left the pointer, and flags that cell.
moves=()
for i in $(seq 200); do
  moves+=(mousemove $((left + (i * 37) % width)) $((top + (i * 23) % height)))
done
# shellcheck disable=SC2046
xdotool "${moves[@]}" mousemove $(picture_point 274 164) sleep 0.2 \
  mousedown 3 sleep 0.05 mouseup 3
expect "the pennant where the moves ended" "274,162,$red"
click_pixel 24 24
expect "the clicked cell" "21,21,$black"
# Off the board the menu opens, unless the game was lost: then the result
# dialog waits for its OK, after which the menu comes.
click_pixel 4 96
await_screen 60 eval 'shows_menu || shows_result' ||
  fail "neither the menu nor the result dialog came"
if shows_result; then
  echo "that cell held a mine: the result dialog's OK"
  click_pixel 200 96
  await_screen 30 shows_menu || fail "no menu after the result's OK"
fi
echo "ok: the menu"

click_menu 160 128 || fail "the menu took no click on QUIT"
await_game_exit || fail "QUIT did not end the program"
[ "$status" = 0 ] || fail "exit status $status after QUIT"
echo "ok: QUIT ended the program"

# On an X server without shared memory (a display on another machine) the
# window draws through SDL's own framebuffer instead, and shows the same.
stop_x_display
X_EXTENSIONS_OFF=MIT-SHM X_SCREEN=1024x768x24 start_x_display ||
  fail "no X server without shared memory"
SDL_AUDIODRIVER=dummy "$morlex" >"$work/game.log" 2>&1 &
game=$!
await_game_window || fail "no window without shared memory"
answer_question 2 || fail "no title page without shared memory"
expect "the title's OK button and its text panel without shared memory" \
  "230,155,$grey 100,90,$black"
kill "$game"
await_game_exit || fail "the game did not end at SIGTERM"
