#!/usr/bin/env bash
# The audio device vanishing mid-sound: the real window plays through a
# sound server of its own (PulseAudio with a null sink), which is killed
# while the title's dissolve plays its sounds. The game must play on to the
# menu, say once that the device went away, take a restarted server for its
# next sound, and still end cleanly.
set -euo pipefail
morlex=$1

for tool in Xvfb xdotool import convert pulseaudio pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 0
  fi
done

# shellcheck source=support/x_display.sh
source "$(dirname "$0")/support/x_display.sh"
pick_free_display 83 84 81 82 || {
  echo "no free display among :81 to :84" >&2
  exit 1
}

work=$(mktemp -d)
xvfb=""
server=""
game=""
cleanup() {
  local status=$?
  # A step that failed on its own (an X client that lost the window, say)
  # still leaves what the game said, and whether it was still running.
  if [ "$status" != 0 ] && [ -s "$work/game.log" ]; then
    echo "--- the game is $(kill -0 "$game" 2>/dev/null || echo "no longer ")running; it said:" >&2
    cat "$work/game.log" >&2
  fi
  if [ -n "$game" ]; then kill -9 "$game" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill -9 "$server" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
export PULSE_RUNTIME_PATH=$work/pulse PULSE_SERVER=unix:$work/pulse/native
mkdir -p "$HOME" "$PULSE_RUNTIME_PATH"
cat >"$work/pulse.pa" <<EOF
load-module module-null-sink sink_name=speakers
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
EOF

start_server() {
  pulseaudio -n -F "$work/pulse.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no >>"$work/pulse.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the sound server did not start" >&2
  cat "$work/pulse.log" >&2
  exit 1
}

# How many streams play into the server now.
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }

start_own_x_server "$work/xvfb.log"
start_server

mkdir -p "$work/data"
cp "$3"/data/*.FNT "$3"/data/*.DSC "$3"/data/*.mrx "$work/data/"
SDL_AUDIODRIVER=pulseaudio "$morlex" --data-dir="$work/data" \
  >"$work/game.log" 2>&1 &
game=$!
await_shown_game_window "$work/game.log"
fail() {
  echo "FAILED: $1" >&2
  echo "--- the game said:" >&2
  cat "$work/game.log" >&2
  exit 1
}

# Sound on; the title comes.
xdotool windowfocus "$window" 2>/dev/null || true
for _ in $(seq 10); do
  sleep 1
  xdotool key 1
  sleep 0.5
  [ "$(window_colour_at 230 155)" = "AAAAAA" ] && break
done
[ "$(window_colour_at 230 155)" = "AAAAAA" ] || fail "the title page did not come"

# The dissolve plays the reveal sound 35 times; the server dies in the
# middle of it.
window_click 232 152
for _ in $(seq 20); do
  [ "$(streams)" -gt 0 ] && break
  sleep 0.1
done
[ "$(streams)" -gt 0 ] || fail "the dissolve's sounds never reached the server"
kill -9 "$server"
wait "$server" 2>/dev/null || true
server=""
echo "ok: the sound server is gone mid-sound"

# The whole menu, every button's face, once the dissolve has ended.
menu_shown() {
  timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null
  local x y wx wy
  for xy in "65 35" "100 90" "100 150" "160 90" "160 150" "220 90" "220 150"; do
    read -r x y <<<"$xy"
    read -r wx wy <<<"$(window_point "$x" "$y")"
    local want=AAAAAA
    [ "$x" = 65 ] && want=000000
    [ "$(convert "$work/shot.png" -format "%[hex:p{$wx,$wy}]" info: |
      cut -c1-6)" = "$want" ] || return 1
  done
}
shown=no
for _ in $(seq 60); do
  menu_shown && shown=yes && break
  sleep 0.25
done
[ "$shown" = yes ] || fail "the game did not play on to the menu"
kill -0 "$game" 2>/dev/null || fail "the game ended"
grep -q "sound device went away" "$work/game.log" ||
  fail "the lost device was not told"
echo "ok: the game played on to the menu and said so"

# A new server: a sound a little later finds it. NEW GAME's click, then the
# mine-count arrow's sound again and again, for a few seconds.
start_server
window_click 100 64
for _ in $(seq 12); do
  [ "$(streams)" -gt 0 ] && break
  window_click 140 120
  sleep 0.3
done
[ "$(streams)" -gt 0 ] || fail "the sounds did not reach the new server"
echo "ok: the next sound plays through the new server"

kill -TERM "$game"
for _ in $(seq 30); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "SIGTERM did not end the game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "the game ended with status $status"
echo "ok: the game ended cleanly"
