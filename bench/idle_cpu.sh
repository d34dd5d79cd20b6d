#!/usr/bin/env bash
# CPU use of the real window while the game waits for the player: at the
# sound question (a blinking line) and at the menu, 10 s each, as a share
# of one core from the process's user and system time. A DOS busy loop
# spins a whole core; the goal is well under 1%.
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
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$x_server" ] && kill "$x_server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_x_display || { echo "idle_cpu: skipped, Xvfb could not start"; exit 0; }
cd "$work"
HOME="$work" "$morlex" >"$work/out" 2>&1 &
game=$!
find_game_window || { echo "idle_cpu: no window"; cat "$work/out"; exit 1; }

# Ticks of user and system time of the whole process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    -v what="$1" 'BEGIN { printf "idle_cpu %-16s %5.2f %% of one core\n", what, 100 * t / hz / s }'
}

await_screen 10 shows_banner || { echo "idle_cpu: no banner"; exit 1; }
sleep 1
measure sound_question
answer_and_reach_menu 2 || { echo "idle_cpu: no menu"; exit 1; }
sleep 1
measure menu
