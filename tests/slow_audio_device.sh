#!/usr/bin/env bash
# An audio device that takes seconds to open, in the real window: the first
# sound (the title's OK click) opens it, and the game must neither count
# that time as the card's nor give up on the block; it goes on into the
# dissolve and the menu, and the click still reaches the device. Once the
# sounds are over the device is let go within a few seconds, since an open
# device keeps a thread busy that an idle game does not need. The device
# is SDL's file driver writing into a pipe that nobody reads for the first
# two seconds, so that opening it blocks as a slow sound server does; while
# it is open the driver writes on and on.
# Called as: bash slow_audio_device.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert mkfifo od awk

work=$(mktemp -d)
shot="$work/shot.png"
game=""
reader=""
game_log="$work/out"
stop_helpers() {
  [ -n "$reader" ] && kill -9 "$reader" 2>/dev/null && wait "$reader" 2>/dev/null
}
trap end_window_check EXIT

closer="$build/tests/close_window"
[ -x "$closer" ] || fail "$closer was not built (libx11-dev missing?)"
start_x_display || fail "no X server"

mkfifo "$work/device" || fail "cannot make a pipe in $work"
cd "$work"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device" HOME="$work" \
  "$morlex" >"$work/out" 2>&1 &
game=$!

await_game_window || fail "no window"
answer_question 1 || fail "no title page after the answer 1"
click_ok

# The click's sound opens the device, which waits for a reader; nobody
# reads for two seconds from the moment the game waits there.
opening() { grep -q wait_for_partner /proc/"$game"/task/*/wchan 2>/dev/null; }
deadline=$((SECONDS + 60))
until opening; do
  game_runs || fail "the game ended before it opened its audio device"
  [ "$SECONDS" -lt "$deadline" ] || fail "the game did not open its audio device"
  sleep 0.05
done
sleep 2
game_runs || fail "the game ended while its audio device opened"
cat "$work/device" >"$work/sound.raw" &
reader=$!

# The game ends after the device has opened when it took the time spent
# opening for the card's and gave up on the block.
running_with_menu() {
  game_runs || fail "the game ended after its audio device opened"
  shows_menu
}
await_screen 60 running_with_menu || fail "no menu after the device opened"

# The click itself reached the device.
heard_sound "$work/sound.raw" || fail "the audio device got only silence"

# Once the dissolve's sounds are over the device goes, and the driver,
# which writes on and on while it is open, writes no more.
size() { stat -c %s "$work/sound.raw"; }
deadline=$((SECONDS + 60))
last=$(size)
while :; do
  sleep 2
  now=$(size)
  [ "$now" = "$last" ] && break
  last=$now
  [ "$SECONDS" -lt "$deadline" ] || fail "the audio device is still open 60 s after the menu came"
done

"$closer" MORLEX || fail "could not ask the window to close"
await_game_exit || fail "still running 30 s after the close request"
[ "$status" = 0 ] || fail "exit status $status after the close request"
echo "PASS: a slow audio device delays the first sound and breaks nothing"
