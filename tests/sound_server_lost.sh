#!/usr/bin/env bash
# The audio device vanishing mid-sound: the real window plays through a
# sound server of its own (PulseAudio with a null sink), which is killed
# while the title's dissolve plays its sounds. The game must play on to the
# menu, say once that the device went away, take a restarted server for its
# next sound, and still end cleanly.
# Called as: bash sound_server_lost.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert pulseaudio pactl

work=$(mktemp -d)
server=""
game=""
game_log="$work/game.log"
stop_helpers() {
  [ -n "$server" ] && kill -9 "$server" 2>/dev/null && wait "$server" 2>/dev/null
}
trap end_window_check EXIT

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
  local deadline=$((SECONDS + 60))
  until pactl info >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$server" 2>/dev/null ||
      fail "the sound server did not start: $(cat "$work/pulse.log")"
    sleep 0.1
  done
}

# How many streams play into the server now.
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }

# await_streams SECONDS [COMMAND...]: waits until a stream plays into the
# server, running COMMAND (a click that sounds) before each look.
await_streams() {
  local deadline=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ $# -gt 0 ] && "$@"
    [ "$(streams)" -gt 0 ] && return 0
    sleep 0.2
  done
  return 1
}

X_SCREEN=1024x768x24 start_x_display || fail "no X server"
start_server

mkdir -p "$work/data"
cp "$3"/data/*.FNT "$3"/data/*.DSC "$3"/data/*.mrx "$work/data/"
SDL_AUDIODRIVER=pulseaudio "$morlex" --data-dir="$work/data" \
  >"$work/game.log" 2>&1 &
game=$!
await_game_window || fail "no window"

# Sound on; the title comes.
answer_question 1 || fail "the title page did not come"

# The dissolve plays the reveal sound 35 times; the server dies in the
# middle of it.
click_ok
await_streams 60 || fail "the dissolve's sounds never reached the server"
kill -9 "$server"
wait "$server" 2>/dev/null
server=""
echo "ok: the sound server is gone mid-sound"

await_screen 60 shows_menu || fail "the game did not play on to the menu"
game_runs || fail "the game ended"
grep -q "sound device went away" "$work/game.log" ||
  fail "the lost device was not told"
echo "ok: the game played on to the menu and said so"

# A new server: a sound a little later finds it. NEW GAME's click, then the
# mine-count arrow's sound again and again.
start_server
click_menu 100 64 || fail "the menu took no click on NEW GAME"
await_screen 60 shows_mine_dialog || fail "no mine-count dialog"
await_streams 60 click_pixel 140 120 || fail "the sounds did not reach the new server"
echo "ok: the next sound plays through the new server"

kill -TERM "$game"
await_game_exit 60 || fail "SIGTERM did not end the game"
[ "$status" = 0 ] || fail "the game ended with status $status"
echo "ok: the game ended cleanly"
