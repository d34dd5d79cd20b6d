#!/usr/bin/env bash
# The real window's start-up: from starting the program to its first
# presented frame, noted by a small library preloaded into the game (built
# here from first_present.c); the median of several starts is printed.
# Called as: bash window_startup.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
X_DISPLAYS="71 72 73 74"
source "$3/tests/support/x_display.sh"
starts=${STARTUP_RUNS:-7}

work=$(mktemp -d)
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT

command -v cc >/dev/null || { echo "window_startup: skipped, no C compiler"; exit 0; }
cc -O2 -shared -fPIC -o "$work/first_present.so" "$here/first_present.c" -ldl ||
  { echo "window_startup: the preload library did not build"; exit 1; }
start_x_display || { echo "window_startup: skipped, Xvfb could not start"; exit 0; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cd "$work"
: >"$work/times"
for _ in $(seq "$starts"); do
  rm -f "$work/present"
  started=$(date +%s%N)
  MORLEX_PRESENT_LOG="$work/present" LD_PRELOAD="$work/first_present.so" \
    SDL_AUDIODRIVER=dummy HOME="$work" "$morlex" >"$work/out" 2>&1 &
  game=$!
  for _ in $(seq 200); do
    [ -s "$work/present" ] && break
    sleep 0.01
  done
  [ -s "$work/present" ] ||
    { echo "window_startup: no present within 2 s"; cat "$work/out"; exit 1; }
  echo $((($(cat "$work/present") - started) / 1000)) >>"$work/times"
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  game=""
done
echo "window start-up to the first presented frame: median" \
  "$(median <"$work/times") us over $starts starts" \
  "(all: $(tr '\n' ' ' <"$work/times"))"
