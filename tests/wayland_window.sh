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
source "$3/tests/support/window_tour.sh"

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

# The game draws its own pointer into the picture: it goes to the
# picture's top left pixel, the same on every window, before each picture.
# It comes in from outside the output, where Weston learns where it is
# (tests/support/wayland_display.sh).
pointer_to_corner() { xdotool mousemove 1320 1060 mousemove "$left" "$top"; }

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
