#!/usr/bin/env bash
# CPU of the real window on the board while the pointer sweeps over it, 10 s
# at 125 moves a second and 10 s at 1,000, as bench/peers.sh measures it,
# without the rest of that benchmark. Given several builds, it runs them all
# at once, each on an X server of its own, so that the machine's other work
# weighs on each alike: on a shared machine two runs a minute apart differ
# more than two builds do.
#   bench/motion_cpu.sh [MORLEX_BINARY...]
# ROUNDS (5 unless set) runs of each; prints each run, then the medians.
# Arguments that are directories are left out (bench/run.sh passes the
# build and source directories).
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-5}
seconds=10

if [ "${1:-}" = --one ]; then
  morlex=$2 label=$3
  work=$(mktemp -d)
  game=""
  # shellcheck source=../tests/support/x_display.sh
  source "$here/tests/support/x_display.sh"
  trap end_window_check EXIT
  require_tools Xvfb xauth xdotool xwininfo import convert cc
  cc -O2 -o "$work/pointer_motion" "$here/bench/pointer_motion.c" -lXtst -lX11 ||
    { echo "motion_cpu: bench/pointer_motion.c did not build (libxtst-dev)" >&2; exit 1; }
  start_x_display || { echo "motion_cpu: no X server" >&2; exit 1; }
  export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
  export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
  mkdir -p "$HOME"
  # Nanoseconds on the processor of every thread, from the scheduler.
  cpu_ns() { cat /proc/"$game"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
  sweep() {
    local before after start end
    before=$(cpu_ns) start=$(date +%s%N)
    "$work/pointer_motion" "$1" "$seconds" "$left" "$top" "$width" "$height"
    after=$(cpu_ns) end=$(date +%s%N)
    awk -v c=$((after - before)) -v t=$((end - start)) 'BEGIN {printf "%.3f", 100 * c / t}'
  }
  for run in $(seq "$rounds"); do
    SDL_AUDIODRIVER=dummy "$morlex" --scale=2 >"$work/log" 2>&1 &
    game=$!
    { await_game_window && answer_question 2 && open_menu && click_menu 100 64 &&
      await_screen 60 shows_mine_dialog && click_pixel 220 144 &&
      await_screen 60 shows_board; } ||
      { echo "motion_cpu: $label did not reach the board" >&2; cat "$work/log" >&2; exit 1; }
    sleep 1
    slow=$(sweep 125)
    fast=$(sweep 1000)
    echo "run $run $label $slow $fast load $(cut -d' ' -f1 /proc/loadavg) $(date -u +%H:%M)"
    kill "$game"
    wait "$game" 2>/dev/null
    game=""
  done
  exit 0
fi

builds=()
for argument in "$@"; do [ -d "$argument" ] || builds+=("$(realpath "$argument")"); done
[ ${#builds[@]} -gt 0 ] || builds=("$here/build/morlex")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in "${!builds[@]}"; do
  [ -x "${builds[$i]}" ] || { echo "motion_cpu: no MORLEX binary at ${builds[$i]}" >&2; exit 1; }
  bash "$0" --one "${builds[$i]}" "$((i + 1))" >"$work/$i" &
done
status=0
for _ in "${builds[@]}"; do wait -n || status=1; done
cat "$work"/*
echo
echo "medians of $rounds runs (% of one core): 125 moves/s, 1,000 moves/s"
for i in "${!builds[@]}"; do
  awk '{print $4}' "$work/$i" | sort -g >"$work/slow"
  awk '{print $5}' "$work/$i" | sort -g >"$work/fast"
  median() { awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}' "$1"; }
  printf '%d %s  %s %%  %s %%\n' $((i + 1)) "${builds[$i]}" "$(median "$work/slow")" "$(median "$work/fast")"
done
exit $status
