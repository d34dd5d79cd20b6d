#!/usr/bin/env bash
# The real window when its machine turns against it: SIGTERM at the sound
# question, SIGINT on the title page, SIGTERM after a click while the
# dissolve plays its sounds, the window's connection killed on the menu, and the X server
# killed under the running game. Each time the game must be gone within a
# few seconds (a signal ends it as the close button does, with status 0; a
# lost display with a message and a failure status), and the high-score
# file it holds must be as it was, with nothing left beside it.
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
pick_free_display 81 82 83 84 || {
  echo "no free display among :81 to :84" >&2
  exit 1
}

work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  if [ -n "$game" ]; then kill -9 "$game" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_x() { start_own_x_server "$work/xvfb.log" || exit 1; }

export DISPLAY=$display
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
export SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$work/data"
cp "$3"/data/*.FNT "$3"/data/*.DSC "$3"/data/*.mrx "$work/data/"
# A high-score file with one record, which none of these runs may touch.
python3 - "$work/data/morlex.hsc" <<'PY'
import struct, sys
records = b"".join(struct.pack("<h15si", 5 * n, b" " * 15, 0) for n in range(1, 61))
held = struct.pack("<h15si", 80, b"Held Record    ", 95)
open(sys.argv[1], "wb").write(records[:15 * 21] + held + records[16 * 21:])
PY
cp "$work/data/morlex.hsc" "$work/held.hsc"

# Started with the default action for SIGINT, which a shell that runs it in
# the background would otherwise leave ignored.
start_game() {
  env --default-signal=INT "$morlex" --data-dir="$work/data" \
    >"$work/game.log" 2>&1 &
  game=$!
  await_shown_game_window "$work/game.log" || exit 1
}




# Answers the sound question with `key` until the title page shows.
answer() {
  xdotool windowfocus "$window" 2>/dev/null || true
  for _ in $(seq 10); do
    sleep 1
    xdotool key "$1"
    sleep 0.5
    [ "$(window_colour_at 230 155)" = "AAAAAA" ] && return 0
  done
  echo "FAILED: the title page did not come" >&2
  exit 1
}

wait_for_menu() {
  for _ in $(seq 50); do
    [ "$(window_colour_at 100 90)" = "AAAAAA" ] && [ "$(window_colour_at 65 35)" = "000000" ] &&
      return 0
    sleep 0.2
  done
  echo "FAILED: the menu did not come" >&2
  exit 1
}

# Waits up to `seconds` for the game to end; checks how it ended and that
# the high-score file is whole and untouched.
expect_end() {
  local what=$1 seconds=$2 wanted=$3 status=0
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game" 2>/dev/null; then
    echo "FAILED: $what: the game still runs after $seconds s" >&2
    exit 1
  fi
  wait "$game" || status=$?
  game=""
  if [ "$wanted" = 0 ] && [ "$status" != 0 ]; then
    echo "FAILED: $what: status $status" >&2
    cat "$work/game.log" >&2
    exit 1
  fi
  if [ "$wanted" = failure ] && { [ "$status" = 0 ] || [ "$status" -gt 128 ]; }; then
    echo "FAILED: $what: status $status, not a failure of its own" >&2
    exit 1
  fi
  if ! cmp -s "$work/data/morlex.hsc" "$work/held.hsc"; then
    echo "FAILED: $what: the high-score file changed" >&2
    exit 1
  fi
  if ls -A "$work/data" | grep -q '\.tmp$'; then
    echo "FAILED: $what: a temporary file is left in the data directory" >&2
    exit 1
  fi
  echo "ok: $what: ended with status $status"
}

start_x

start_game
sleep 1
kill -TERM "$game"
expect_end "SIGTERM at the sound question" 3 0

start_game
answer 1
kill -INT "$game"
expect_end "SIGINT on the title page" 3 0

# An impatient click during the dissolve waits for the game to look at the
# mouse; the signal must not wait behind it.
start_game
answer 1
window_click 232 152
sleep 0.4
window_click 100 64
kill -TERM "$game"
expect_end "SIGTERM after a click while the dissolve plays its sounds" 3 0

start_game
answer 2
window_click 232 152
wait_for_menu
xdotool windowkill "$window"
expect_end "the window's connection killed on the menu" 5 failure
grep -q . "$work/game.log" || {
  echo "FAILED: nothing was said about the lost window" >&2
  exit 1
}

start_game
answer 2
window_click 232 152
wait_for_menu
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
rm -f "/tmp/.X${display#:}-lock" "/tmp/.X11-unix/X${display#:}"
expect_end "the X server killed under the game" 5 failure
echo "the game said: $(head -1 "$work/game.log")"
