#!/usr/bin/env bash
# CPU use of the real window while the game waits: at the sound question (a
# blinking line), through the title dissolve (35 sound effects, each a DSP
# reset and DMA waits) and at the menu (first with the audio device still
# open, then after the host has let it go, then while the pointer moves over
# the screen beside the window, where the game has nothing to see), as a
# share of one core from the process's user and system time. A DOS busy loop spins a whole core; the
# goal is well under 1% while the game waits.
# Called as: bash idle_cpu.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
source_dir=$(realpath "$3")
# shellcheck source=../tests/support/x_display.sh
source "$source_dir/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert
seconds=${IDLE_SECONDS:-10}

work=$(mktemp -d)
shot="$work/shot.png"
game=""
trap end_window_check EXIT

start_x_display || { echo "idle_cpu: no X server"; exit 1; }
cd "$work"
# A machine without a sound card still gets a device: the cost of keeping
# the stream going counts.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} HOME="$work" "$morlex" \
  >"$work/out" 2>&1 &
game=$!
await_game_window || { echo "idle_cpu: no window"; cat "$work/out"; exit 1; }

# Nanoseconds on the processor of every living thread, from the scheduler
# (clock ticks are far too coarse for a game that sleeps), and the whole
# process's ticks, which keep the time of threads that ended (the audio
# device's, when it is let go).
cpu_sample() {
  local ns
  ns=$(cat /proc/"$game"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }')
  awk -v ns="$ns" '{ print ns, $14 + $15 }' "/proc/$game/stat"
}
# what, sample before, sample after, seconds
report() {
  awk -v what="$1" -v b="$2" -v a="$3" -v s="$4" -v hz="$(getconf CLK_TCK)" '
    BEGIN {
      split(b, x, " "); split(a, y, " ")
      ns = y[1] - x[1]; ticks = (y[2] - x[2]) * 1e9 / hz; how = ""
      if (ns < ticks - 2e9 / hz) { ns = ticks; how = " (clock ticks: a thread ended)" }
      printf "idle_cpu %-16s %7.4f %% of one core over %.1f s%s\n", what, 100 * ns / 1e9 / s, s, how
    }'
}
measure() {
  local before after
  before=$(cpu_sample)
  sleep "$seconds"
  after=$(cpu_sample)
  report "$1" "$before" "$after" "$seconds"
}

await_screen 60 shows_banner || { echo "idle_cpu: no banner"; exit 1; }
sleep 1
measure sound_question

answer_question 1 || { echo "idle_cpu: no title page"; exit 1; }
before=$(cpu_sample)
start=$(date +%s.%N)
open_menu || { echo "idle_cpu: no menu"; exit 1; }
report title_dissolve "$before" "$(cpu_sample)" \
  "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"

measure menu_sound_open
# Ten seconds after the last sound the host lets the audio device go.
sleep 1
measure menu

# The pointer sweeps beside the window at 1,000 moves a second, as a
# gaming mouse over another program's window, through XTEST, as a mouse
# moves it (bench/pointer_motion.c; a warp of the pointer is no move of a
# device).
cc -O2 -o "$work/pointer_motion" "$source_dir/bench/pointer_motion.c" -lXtst -lX11 ||
  { echo "idle_cpu: bench/pointer_motion.c did not build (libxtst-dev)"; exit 1; }
if [ "$left" -gt 40 ]; then
  beside="0 0 $((left - 10)) $((top + height))"
else
  beside="0 $((top + height + 10)) $width $((1024 - top - height - 20))"
fi
before=$(cpu_sample)
start=$(date +%s.%N)
# shellcheck disable=SC2086
"$work/pointer_motion" 1000 "$seconds" $beside
report pointer_elsewhere "$before" "$(cpu_sample)" \
  "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
