#!/usr/bin/env bash
# The real window's start-up: from starting the program to its first frame
# with something drawn in it, as bench/first_frame.c sees it (the same
# probe as bench/peers.sh uses for every program there); the median of
# several starts is printed.
# Called as: bash window_startup.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../tests/support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth cc
starts=${STARTUP_RUNS:-7}

work=$(mktemp -d)
game=""
watcher=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$watcher" ] && wait "$watcher" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/first_frame" "$here/first_frame.c" -lXext -lX11 ||
  { echo "window_startup: the probe did not build"; exit 1; }
start_x_display || { echo "window_startup: no X server"; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cd "$work" || exit 1
: >"$work/times"
for _ in $(seq "$starts"); do
  exec 3< <(exec env SDL_AUDIODRIVER=dummy HOME="$work" \
    "$work/first_frame" -t 5 "$morlex" 2>"$work/out")
  watcher=$!
  seconds="" game=""
  read -r seconds game _ <&3
  exec 3<&-
  [ -n "$game" ] ||
    { echo "window_startup: no frame within 5 s"; cat "$work/out"; exit 1; }
  awk -v s="$seconds" 'BEGIN { printf "%.1f\n", s * 1000 }' >>"$work/times"
  kill "$game" 2>/dev/null
  wait "$watcher" 2>/dev/null
  game="" watcher=""
done
echo "window start-up to the first frame: median" \
  "$(median <"$work/times") ms over $starts starts" \
  "(all: $(tr '\n' ' ' <"$work/times"))"
