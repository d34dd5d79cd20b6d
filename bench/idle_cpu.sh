#!/usr/bin/env bash
# CPU use of the real window while the game waits: at the sound question (a
# blinking line), through the title dissolve (35 sound effects, each a DSP
# reset and DMA waits) and at the menu (first with the audio device still
# open, then after the host has let it go), as a share of one core from the
# process's user and system time. A DOS busy loop spins a whole core; the
# goal is well under 1% while the game waits.
# Called as: bash idle_cpu.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
source "$3/tests/support/x_display.sh"
seconds=${IDLE_SECONDS:-10}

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

start_x_display || { echo "idle_cpu: skipped, Xvfb could not start"; exit 0; }
cd "$work"
# A machine without a sound card still gets a device: the cost of keeping
# the stream going counts.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} HOME="$work" "$morlex" \
  >"$work/out" 2>&1 &
game=$!
find_game_window || { echo "idle_cpu: no window"; cat "$work/out"; exit 1; }

# Ticks of user and system time of the whole process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
report() {
  awk -v t="$2" -v hz="$(getconf CLK_TCK)" -v s="$3" -v what="$1" \
    'BEGIN { printf "idle_cpu %-16s %5.2f %% of one core over %.1f s\n", what, 100 * t / hz / s, s }'
}
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  report "$1" $((after - before)) "$seconds"
}

await_screen 10 shows_banner || { echo "idle_cpu: no banner"; exit 1; }
sleep 1
measure sound_question

answer_question 1 || { echo "idle_cpu: no title page"; exit 1; }
before=$(cpu_ticks)
start=$(date +%s.%N)
click_ok
await_screen 30 shows_menu || { echo "idle_cpu: no menu"; exit 1; }
report title_dissolve $(($(cpu_ticks) - before)) \
  "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"

measure menu_sound_open
# Ten seconds after the last sound the host lets the audio device go.
sleep 1
measure menu
