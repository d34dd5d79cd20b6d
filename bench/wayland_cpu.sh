#!/usr/bin/env bash
# The real window on a Wayland compositor beside the same on a bare X
# server, at twice the picture's size (640 x 480) as bench/peers.sh runs
# it: the launch to the first picture (bench/first_frame.c, on Wayland in
# the compositor's output), CPU idle 10 s at the sound question, the title,
# the menu and the board, then 10 s of the pointer sweeping over the board
# at 125 and at 1,000 moves a second (bench/pointer_motion.c, through
# XTEST); with the process's threads at the board and its peak resident
# memory. The compositor is
# Weston with its X11 backend on the same private X server (see
# tests/support/wayland_display.sh); its own work is not counted, as the
# X server's is not. CPU comes from the scheduler's nanosecond counters of
# every thread, as a share of one core. Prints each run, then the medians.
#   bench/wayland_cpu.sh [MORLEX_BINARY] [BUILD DIR] [SOURCE DIR] [RUNS]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
morlex=$(realpath "${1:-$here/build/morlex}")
runs=${4:-${WAYLAND_RUNS:-3}}
seconds=${IDLE_SECONDS:-10}
source "$here/tests/support/x_display.sh"
source "$here/tests/support/wayland_display.sh"

command -v weston >/dev/null || {
  echo "wayland_cpu: skipped, weston is not installed"
  exit 0
}
work=$(mktemp -d)
shot="$work/shot.png"
game=""
watcher=""
x_server=""
wayland_server=""
stop_helpers() {
  [ -n "$watcher" ] && wait "$watcher" 2>/dev/null
  stop_wayland_display
}
trap end_window_check EXIT
for probe in first_frame pointer_motion; do
  cc -O2 -o "$work/$probe" "$here/bench/$probe.c" -lXtst -lXext -lX11 ||
    { echo "wayland_cpu: bench/$probe.c did not build (libx11-dev, libxtst-dev)"; exit 1; }
done
start_x_display ||
  { echo "wayland_cpu: skipped, Xvfb could not start"; exit 0; }
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

cpu_ns() {
  cat /proc/"$game"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}
cpu_percent_over() {  # a command to run meanwhile
  local before after start end
  before=$(cpu_ns)
  start=$(date +%s%N)
  "$@"
  after=$(cpu_ns)
  end=$(date +%s%N)
  awk -v c=$((after - before)) -v t=$((end - start)) 'BEGIN { printf "%.4f", 100 * c / t }'
}
idle() { sleep "$seconds"; }
sweep() { "$work/pointer_motion" "$1" "$seconds" "$left" "$top" "$width" "$height"; }
click() {
  point_at_pixel "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
give_up() {
  echo "wayland_cpu: $1 on $2"
  cat "$work/out"
  exit 1
}

# Starts the game under the probe, which stays until it ends; sets game
# and startup. The probe starts the game itself, with the probe's own
# environment and $1 (VARIABLE=VALUE) in it.
launch() {
  local setting=$1
  shift
  exec 3< <(exec env "$setting" "$work/first_frame" "$@" 2>"$work/out")
  watcher=$!
  startup="" game=""
  read -r startup game _ <&3 || true
  exec 3<&-
  [ -n "$game" ] || give_up "no first picture" "$system"
}

# One run on window system $1 (x11 or wayland); appends its figures to
# $results.
measure_run() {
  local system=$1 question title menu board motion fast_motion threads rss
  if [ "$system" = wayland ]; then
    start_wayland_display || give_up "weston did not start" "$system"
    # The probe reads Weston's output on the X server; the game is kept
    # off it, as on_wayland keeps it.
    launch SDL_VIDEODRIVER=wayland -U DISPLAY -w "$(xwininfo -root -children |
      awk '/"Weston Compositor/ { print $1; exit }')" "$morlex" --scale=2
    find_wayland_window 20 640x480 || give_up "no window" "$system"
  else
    launch SDL_VIDEODRIVER=x11 "$morlex" --scale=2
    await_game_window || give_up "no window" "$system"
    xdotool mousemove $((left + 8)) $((top + 8))
  fi
  await_screen 10 shows_banner || give_up "no banner" "$system"
  sleep 1
  question=$(cpu_percent_over idle)
  for _ in $(seq 10); do
    xdotool key 2
    await_screen_colour 230 155 AAAAAA 2 && break
  done
  await_screen_colour 230 155 AAAAAA 10 || give_up "no title page" "$system"
  sleep 1
  title=$(cpu_percent_over idle)
  click 232 152
  await_screen_colour 65 35 000000 30 || give_up "no menu" "$system"
  sleep 2
  menu=$(cpu_percent_over idle)
  click 100 64
  await_screen_colour 85 115 000000 10 || give_up "no mine-count dialog" "$system"
  click 220 144
  await_screen_colour 104 104 AAAAAA 10 || give_up "no board" "$system"
  sleep 1
  board=$(cpu_percent_over idle)
  threads=$(ls /proc/"$game"/task | wc -l)
  motion=$(cpu_percent_over sweep 125)
  fast_motion=$(cpu_percent_over sweep 1000)
  rss=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' /proc/"$game"/status)
  kill "$game" 2>/dev/null
  wait "$watcher" 2>/dev/null
  game="" watcher=""
  [ "$system" = wayland ] && stop_wayland_display
  echo "$system $question $title $menu $board $motion $threads $startup $fast_motion $rss" >>"$results"
  printf 'run %d %-8s start-up %6.3f s  question %7.4f %%  title %7.4f %%  menu %7.4f %%  board %7.4f %%  motion %6.3f %% (1,000/s %6.3f %%)  threads %d  peak RSS %5.1f MiB\n' \
    "$run" "$system" "$startup" "$question" "$title" "$menu" "$board" "$motion" "$fast_motion" "$threads" "$rss"
}

results=$work/results
: >"$results"
for run in $(seq "$runs"); do
  if [ $((run % 2)) = 1 ]; then order="wayland x11"; else order="x11 wayland"; fi
  for system in $order; do measure_run "$system"; done
done

median() {  # window system, column
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "medians of $runs runs (CPU in % of one core):"
for system in x11 wayland; do
  printf 'wayland_cpu %-8s start-up %s s  question %s  title %s  menu %s  board %s  motion %s (1,000/s %s)  threads %s  peak RSS %s MiB\n' \
    "$system" "$(median "$system" 8)" "$(median "$system" 2)" "$(median "$system" 3)" \
    "$(median "$system" 4)" "$(median "$system" 5)" "$(median "$system" 6)" \
    "$(median "$system" 9)" "$(median "$system" 7)" "$(median "$system" 10)"
done
