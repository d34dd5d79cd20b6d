#!/usr/bin/env bash
# Without a window system to reach, the game says so and ends with a
# failure, rather than running on where nobody can see it.
# Called as: bash no_display.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
work=$(mktemp -d)
game=""
cleanup() {
  [ -n "$game" ] && kill -9 "$game" 2>/dev/null && wait "$game" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display that no server holds: a socket path that cannot exist.
(cd "$work" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work" \
  XDG_RUNTIME_DIR="$work" DISPLAY="$work/none:0" SDL_AUDIODRIVER=dummy \
  "$morlex" >"$work/out" 2>&1) &
game=$!
deadline=$((SECONDS + 60))
while kill -0 "$game" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then
  echo "FAIL: still running 60 s after it started without a display"
  exit 1
fi
status=0
wait "$game" || status=$?
game=""
[ "$status" = 1 ] || { echo "FAIL: exit status $status"; cat "$work/out"; exit 1; }
grep -q "^morlex: cannot start the display" "$work/out" ||
  { echo "FAIL: it did not say why:"; cat "$work/out"; exit 1; }
echo "PASS: no display: $(grep '^morlex:' "$work/out")"
