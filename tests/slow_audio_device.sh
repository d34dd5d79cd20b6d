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
source "$3/tests/support/x_display.sh"

work=$(mktemp -d)
shot="$work/shot.png"
game=""
reader=""
x_server=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$reader" ] && kill "$reader" 2>/dev/null && wait "$reader" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$shot" ] && cp "$shot" "$build/slow_audio_device_failure.png" &&
    echo "screen saved as $build/slow_audio_device_failure.png"
  echo "--- the game's output:"
  cat "$work/out" 2>/dev/null
  exit 1
}

for tool in xdotool xwininfo import convert mkfifo od awk; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
closer="$build/tests/close_window"
[ -x "$closer" ] || fail "$closer was not built (libx11-dev missing?)"
X_DISPLAYS="101 102 103 104" start_x_display ||
  { echo "SKIP: Xvfb could not start on :101 to :104"; exit 0; }

mkfifo "$work/device" || fail "cannot make a pipe in $work"
cd "$work"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device" HOME="$work" \
  "$morlex" >"$work/out" 2>&1 &
game=$!

find_game_window || fail "no window titled MORLEX within 10 s"
await_screen 10 shows_banner || fail "no banner"
answer_question 1 || fail "no title page after the answer 1"
click_ok

# The click's sound is opening the device now, which waits for a reader.
sleep 2
kill -0 "$game" 2>/dev/null || fail "the game ended while its audio device opened"
cat "$work/device" >"$work/sound.raw" &
reader=$!

# The game ends after the device has opened when it took the time spent
# opening for the card's and gave up on the block.
running_with_menu() {
  kill -0 "$game" 2>/dev/null || fail "the game ended after its audio device opened"
  shows_menu
}
await_screen 20 running_with_menu || fail "no menu after the device opened"

# The click itself reached the device.
heard_sound "$work/sound.raw" || fail "the audio device got only silence"

# The dissolve's last sound comes at most 3 s after the menu shows; the
# device goes soon after, and the driver writes no more.
size() { stat -c %s "$work/sound.raw"; }
stopped=""
last=$(size)
for _ in $(seq 16); do
  sleep 0.5
  now=$(size)
  [ "$now" = "$last" ] && { stopped=yes; break; }
  last=$now
done
[ -n "$stopped" ] || fail "the audio device is still open 8 s after the menu came"

"$closer" MORLEX || fail "could not ask the window to close"
await_game_exit || fail "still running 5 s after the close request"
[ "$status" = 0 ] || fail "exit status $status after the close request"
echo "PASS: a slow audio device delays the first sound and breaks nothing"
