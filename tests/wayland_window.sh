#!/usr/bin/env bash
# The real window on a Wayland compositor shows, pixel for pixel, what it
# shows on X11: the title page, the menu, the mine-count dialog and a board
# with a flag, each reached by the same keys and clicks with the same
# pointer, in a window of 1280 x 960 pixels; in fullscreen, letterboxed, and
# back in the window after it; and on an output of two pixels to the point,
# where the window of 640 x 480 points has 1280 x 960 pixels. The sound
# question takes its key there, clicks work, and QUIT closes the window
# with status 0. The compositor is Weston on a private X server
# (tests/support/wayland_display.sh), from which the pictures come.
# Called as: bash wayland_window.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
build=$(realpath "$2")
source "$3/tests/support/x_display.sh"
source "$3/tests/support/wayland_display.sh"

require_tools Xvfb xauth weston xdotool xwininfo import convert compare

work=$(mktemp -d)
shot="$work/shot.png"
game=""
x_server=""
wayland_server=""
game_log="$work/out"
stop_helpers() { stop_wayland_display; }
trap end_window_check EXIT

start_x_display || fail "no X server"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
cd "$work" || exit 1

# left, top, width and height are the picture's on the screen: the
# window's, but for the letterbox in fullscreen.

# The window point at the middle of picture pixel ($1, $2).
picture_point() {
  echo $((left + (2 * $1 + 1) * width / 640)) $((top + (2 * $2 + 1) * height / 400))
}

# The game draws its own pointer into the picture: it goes to the
# picture's top left pixel, the same on every window, before each picture.
# It comes in from outside the output, where Weston learns where it is
# (tests/support/wayland_display.sh).
pointer_to_corner() { xdotool mousemove 1320 1060 mousemove "$left" "$top"; }

click_picture() {
  local x y
  read -r x y <<<"$(picture_point "$1" "$2")"
  xdotool mousemove "$x" "$y"
  sleep 0.1
  xdotool mousedown "${3:-1}"
  sleep 0.15
  xdotool mouseup "${3:-1}"
}

await_colour() {
  await_screen_colour "$1" "$2" "$3" "${5:-10}" ||
    fail "$4: picture pixel ($1, $2) is not $3"
}

# The picture on the screen now, in $work/picture.png.
take_picture() {
  take_shot "$shot"
  convert "$shot" -crop "${width}x$height+$left+$top" +repage "$work/picture.png"
}

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }

# The X11 window's picture of state $1, once it stays the same.
keep_reference() {
  local previous="$work/previous.png"
  rm -f "$previous"
  for _ in $(seq 50); do
    take_picture
    if [ -f "$previous" ] && [ "$(differing_pixels "$previous" "$work/picture.png")" = 0 ]; then
      mv "$work/picture.png" "$work/x11-$1.png"
      return 0
    fi
    mv "$work/picture.png" "$previous"
    sleep 0.2
  done
  fail "the X11 picture of the $1 did not settle"
}

# Waits up to 15 s for the picture to be the X11 one of state $1.
expect_reference() {
  local differing=""
  for _ in $(seq 75); do
    take_picture
    differing=$(differing_pixels "$work/x11-$1.png" "$work/picture.png")
    if [ "$differing" = 0 ]; then
      echo "ok: $2"
      return 0
    fi
    sleep 0.2
  done
  cp "$work/x11-$1.png" "$build/wayland_window_expected.png"
  cp "$work/picture.png" "$build/wayland_window_seen.png"
  fail "$2: $differing pixels differ from X11's (wayland_window_expected.png," \
    "wayland_window_seen.png in $build)"
}

# The same keys and clicks on every window; at each state $1 (keep or
# expect) is called with the state's name. $2, when given, runs at the
# menu.
play() {
  local at=$1 at_menu=${2:-}
  await_screen 10 shows_banner || fail "no blue banner with yellow text"
  pointer_to_corner
  # The game drops a key that comes before the question is asked.
  for _ in $(seq 10); do
    xdotool key 2
    await_screen 2 shows_title && break
  done
  shows_title || fail "the answer key brought no title page"
  pointer_to_corner
  $at title "the title page after the sound question's key"
  click_picture 232 152
  await_screen 30 shows_menu || fail "no menu after a click on OK"
  pointer_to_corner
  $at menu "the menu after the title's OK"
  [ -n "$at_menu" ] && $at_menu
  click_picture 100 64
  await_colour 85 115 000000 "the mine-count dialog's number box"
  pointer_to_corner
  $at dialog "the mine-count dialog after NEW GAME"
  click_picture 220 144
  await_colour 104 104 AAAAAA "a covered cell of the new board"
  click_picture 284 164 3
  await_colour 284 162 AA0000 "the flag's pennant"
  pointer_to_corner
  $at board "the board with a flag"
  click_picture 4 96
  await_colour 65 35 000000 "the menu from the board's frame"
  click_picture 160 128
  await_game_exit || fail "QUIT did not end the program within 5 s"
  [ "$status" = 0 ] || fail "exit status $status after QUIT"
  echo "ok: QUIT closed the window with status 0"
}

keep() { keep_reference "$1"; }
expect() { expect_reference "$1" "$2"; }

# The menu in fullscreen: the whole output, the picture between two black
# bars; then in the window again, at its size.
fullscreen_and_back() {
  local window_left=$left window_top=$top
  xdotool key F11
  find_wayland_window 10 1280x1024 || fail "F11 made no fullscreen window"
  top=32 height=960
  pointer_to_corner
  expect_reference menu "the menu in fullscreen"
  [ "$(convert "$shot" -crop 1280x32+0+0 +repage -format '%[fx:maxima]' info:) $(
    convert "$shot" -crop 1280x32+0+992 +repage -format '%[fx:maxima]' info:)" = "0 0" ] ||
    fail "the fullscreen picture is not between black bars"
  echo "ok: the fullscreen picture lies between black bars"
  xdotool key F11
  find_wayland_window 10 1280x960 || fail "the second F11 did not bring the window back"
  pointer_to_corner
  expect_reference menu "the menu in the window again (it was at $window_left, $window_top)"
}

# X11 first: the pictures that Wayland must show.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$morlex" --scale=4 >"$work/out" 2>&1 &
game=$!
await_game_window || fail "no X11 window titled MORLEX"
[ "${width}x$height" = 1280x960 ] || fail "the X11 window is ${width}x$height, not 1280x960"
play keep

# SDL's Wayland driver, libdecor and the EGL driver that SDL loads for the
# window keep a little memory until the process ends, and the driver is
# unloaded before the leak check, which then cannot name its stacks: a
# sanitizer build looks for leaks on X11 alone, and for the rest here too.
on_wayland+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")

start_wayland_display || fail "weston did not start"
"${on_wayland[@]}" SDL_AUDIODRIVER=dummy "$morlex" --scale=4 >"$work/out" 2>&1 &
game=$!
find_wayland_window 20 1280x960 || fail "no Wayland window of 1280 x 960 within 20 s"
play expect fullscreen_and_back
stop_wayland_display

start_wayland_display 2 || fail "weston did not start at scale 2"
"${on_wayland[@]}" SDL_AUDIODRIVER=dummy "$morlex" >"$work/out" 2>&1 &
game=$!
find_wayland_window 20 1280x960 ||
  fail "no window of 1280 x 960 pixels on an output of scale 2 within 20 s"
echo "ok: on an output of scale 2 the window has 1280 x 960 pixels"
play expect
echo "PASS: the Wayland window shows the X11 pictures, in fullscreen and at scale 2"
