#!/usr/bin/env bash
# A real-window run, recorded: the sound question, the title, five mines, a
# game won with clicks at the safe cells (found by replaying the recording
# so far), the name keyboard, the high-score file updated, QUIT. Its
# recording then replays headless twice and in the window, each time to the
# same final picture and the same high-score bytes; edited copies of it
# stop where they leave the run.
# Called as: bash record_replay.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")

# shellcheck source=support/x_display.sh
source "$3/tests/support/x_display.sh"
require_tools Xvfb xauth xdotool xwininfo import convert od

work=$(mktemp -d)
game=""
game_log="$work/out"
keep_on_failure() {
  [ -f "$work/rec.mrr" ] && cp "$work/rec.mrr" "$build/record_replay_failure.mrr" &&
    echo "the recording is kept as $build/record_replay_failure.mrr"
}
trap end_window_check EXIT

cells="$build/tests/safe_cells"
[ -x "$cells" ] || fail "$cells was not built"
scores="$build/tests/score_file"
[ -x "$scores" ] || fail "$scores was not built"
start_x_display || fail "no X server"

# 64-bit FNV-1a of a file, as the recording's checks print it.
fingerprint() {
  local hash=$((0xcbf29ce484222325)) byte
  for byte in $(od -An -v -tu1 "$1"); do
    hash=$(((hash ^ byte) * 0x100000001b3))
  done
  printf '%016x\n' "$hash"
}

# The run's directory holds the data, so the game keeps its high-score file
# there; a file with records for every mine count but five, which is empty.
run="$work/run"
mkdir -p "$run" "$work/home"
cp "$build"/data/*.FNT "$build"/data/*.DSC "$build"/data/*.mrx "$run"/
# shellcheck disable=SC2046
"$scores" "$run/morlex.hsc" $(for mines in $(seq 10 5 300); do
  echo "$mines $((900 + mines)) EARLIER"
done) || fail "no high-score file"
cp "$run/morlex.hsc" "$work/seed.hsc"

# The desktop's libraries that SDL loads for a window (D-Bus, the GL
# driver) keep memory to the end, which a sanitized build would report as
# leaks; the window's runs leave leak checks to the headless replays.
window_asan="${ASAN_OPTIONS:-}:detect_leaks=0"
cd "$run"
HOME="$work/home" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$window_asan" \
  "$morlex" --record="$work/rec.mrr" >"$work/out" 2>&1 &
game=$!

await_game_window || fail "no window"

# The recording so far has reached a line that starts with $1.
await_line() {
  local deadline=$((SECONDS + 60))
  until grep -q "^$1" "$work/rec.mrr" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] && game_runs || return 1
    sleep 0.1
  done
}

await_line "env BLASTER" || fail "the recording has no start"
answer_question 2 || fail "no title page after the answer 2"
grep -q "^key 2" "$work/rec.mrr" || fail "the answer key was not recorded"
open_menu || fail "no menu after the title's OK"
click_menu 100 64 || fail "the menu took no click on NEW GAME"
await_screen 60 shows_mine_dialog || fail "no mine-count dialog after NEW GAME"
# Down to five mines, then OK: the board, its mines placed. The dialog
# takes the clicks one after the other as the window queued them, each
# after a rush of moves all over the window, as a fast mouse sends them,
# which the window takes together: none of the clicks may be lost.
rush_over_window() {
  local moves=() i
  for i in $(seq 60); do
    moves+=(mousemove $((left + (i * 37) % width)) $((top + (i * 23) % height)))
  done
  xdotool "${moves[@]}"
}
for _ in $(seq 15); do
  rush_over_window
  click_pixel 160 120
done
click_pixel 220 144
await_screen 60 shows_board || fail "no board after the mine count's OK"

cp "$work/rec.mrr" "$work/so_far.mrr"
"$cells" "$work/so_far.mrr" >"$work/cells" 2>"$work/cells.err" ||
  fail "the recording so far does not replay: $(cat "$work/cells.err")"
[ -s "$work/cells" ] || fail "no safe cell to click"
while read -r x y; do click_pixel "$x" "$y"; done <"$work/cells"
# The pointer that the game draws would hide a part of the dialog.
point_at_pixel 316 196
await_screen 60 shows_result || fail "no result dialog after the last safe cell"
click_pixel 200 96
await_screen 60 shows_name_keyboard || fail "no name keyboard after the won game"
click_pixel 216 144
await_screen 60 shows_menu || fail "no menu after the name keyboard's OK"
click_menu 160 128 || fail "the menu took no click on QUIT"
await_game_exit 60 || fail "still running 60 s after QUIT"
[ "$status" = 0 ] || fail "exit status $status after QUIT"

recording="$work/rec.mrr"
tail -1 "$recording" | grep -qx end || fail "the recording has no end"
cmp -s "$run/morlex.hsc" "$work/seed.hsc" &&
  fail "the won game did not change the high-score file"
picture=$(grep '^check [0-9a-f]*$' "$recording" | tail -1 | cut -d' ' -f2)
scores=$(grep -i '^check morlex.hsc ' "$recording" | tail -1 | cut -d' ' -f3)
[ "$scores" = "$(fingerprint "$run/morlex.hsc")" ] ||
  fail "the recording's high-score check is not the file's fingerprint"
grep -qi '^file morlex.hsc 1260 ' "$recording" ||
  fail "the recording does not carry the high-score file as it was found"

# Replays: the recording's final checks hold the picture and the file.
replay() {
  (cd "$work" && "$morlex" --replay="$1" "${@:2}" >"$work/replay.out" 2>&1)
}
for attempt in 1 2; do
  replay "$recording" --headless ||
    fail "headless replay $attempt: $(cat "$work/replay.out")"
  grep -q "matches its recording" "$work/replay.out" ||
    fail "headless replay $attempt: $(cat "$work/replay.out")"
  cp "$work/replay.out" "$work/replay$attempt.out"
done
cmp -s "$work/replay1.out" "$work/replay2.out" ||
  fail "two headless replays said different things"
cmp -s "$run/morlex.hsc" "$work/seed.hsc" &&
  fail "a replay wrote into the player's high-score file"

# An edited picture check, an edited click, and a changed high-score file.
sed "s/^check $picture\$/check 0123456789abcdef/" "$recording" >"$work/edited.mrr"
replay "$work/edited.mrr" --headless
[ $? = 3 ] && grep -q "picture differs" "$work/replay.out" ||
  fail "an edited picture check was not caught: $(cat "$work/replay.out")"
first=$(head -1 "$work/cells")
awk -v first="move $first" '!done && index($0, first) == 1 {
      sub(/^move [0-9.]+ [0-9]+/, "move 2 2"); done = 1 } { print }' \
  "$recording" >"$work/edited.mrr"
replay "$work/edited.mrr" --headless
[ $? = 3 ] || fail "an edited click was not caught: $(cat "$work/replay.out")"
hex=$(od -An -v -tx1 "$work/seed.hsc" | tr -d ' \n')
changed="${hex:0:60}ff${hex:62}"
sed "s/^file \([Mm][Oo][Rr][Ll][Ee][Xx].[Hh][Ss][Cc]\) 1260 .*/file \1 1260 $changed/" \
  "$recording" >"$work/edited.mrr"
replay "$work/edited.mrr" --headless
[ $? = 3 ] || fail "a changed high-score file was not caught"

# In the window, paced to real time.
SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$window_asan" replay "$recording" ||
  fail "the replay in the window: $(cat "$work/replay.out")"
grep -q "matches its recording" "$work/replay.out" ||
  fail "the replay in the window: $(cat "$work/replay.out")"
echo "PASS: recorded a won game in the window; replays match headless" \
  "(twice) and in the window; edited recordings stop"
