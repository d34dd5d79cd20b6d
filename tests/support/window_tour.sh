# The tour that the window checks of other hosts (Wayland, Windows under
# Wine) play, and the X11 window's pictures that they must show at each of
# its steps. Source it after x_display.sh; the script defines
# pointer_to_corner, which puts the desktop's pointer where every host's
# picture has the game's pointer alike.

# The window point at the middle of picture pixel ($1, $2); left, top,
# width and height are the picture's on the screen: the window's, but for
# the letterbox in fullscreen.
picture_point() {
  echo $((left + (2 * $1 + 1) * width / 640)) $((top + (2 * $2 + 1) * height / 400))
}

click_picture() {
  local x y
  read -r x y <<<"$(picture_point "$1" "$2")"
  xdotool mousemove "$x" "$y"
  sleep 0.1
  xdotool mousedown "${3:-1}"
  sleep 0.15
  xdotool mouseup "${3:-1}"
}

# await_colour X Y RRGGBB WHAT [SECONDS]: fails with WHAT unless picture
# pixel (X, Y) shows the colour within SECONDS (10 unless told).
await_colour() {
  pixels="$1,$2,$3" await_screen "${5:-10}" shows_pixels ||
    fail "$4: picture pixel ($1, $2) is not $3"
}

# The picture on the screen now, in $work/picture.png.
take_picture() {
  take_shot "$shot"
  convert "$shot" -crop "${width}x$height+$left+$top" +repage "$work/picture.png"
}

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }

# The X11 window's picture of state $1, once it stays the same for three
# pictures in a row: a sound that plays holds the game's next look at the
# pointer back for a moment.
keep_reference() {
  local previous="$work/previous.png" same=0
  rm -f "$previous"
  for _ in $(seq 75); do
    take_picture
    if [ -f "$previous" ] && [ "$(differing_pixels "$previous" "$work/picture.png")" = 0 ]; then
      same=$((same + 1))
    else
      same=0
    fi
    mv "$work/picture.png" "$previous"
    if [ "$same" = 2 ]; then
      mv "$previous" "$work/x11-$1.png"
      return 0
    fi
    sleep 0.2
  done
  fail "the X11 picture of the $1 did not settle"
}

# Waits up to 15 s for the picture to be the X11 one of state $1; on a
# difference both pictures are kept beside the build as SCRIPT_expected.png
# and SCRIPT_seen.png.
expect_reference() {
  local differing="" name
  name=$(basename "$0" .sh)
  for _ in $(seq 75); do
    take_picture
    differing=$(differing_pixels "$work/x11-$1.png" "$work/picture.png")
    if [ "$differing" = 0 ]; then
      echo "ok: $2"
      return 0
    fi
    sleep 0.2
  done
  cp "$work/x11-$1.png" "$build/${name}_expected.png"
  cp "$work/picture.png" "$build/${name}_seen.png"
  fail "$2: $differing pixels differ from X11's (${name}_expected.png," \
    "${name}_seen.png in $build)"
}

keep() { keep_reference "$1"; }
expect() { expect_reference "$1" "$2"; }

# play AT [AT_MENU] [KEY]: the same keys and clicks on every window; at each
# state AT (keep or expect) is called with the state's name. AT_MENU, when
# given, runs at the menu with AT. KEY answers the sound question (2, no
# sound, unless told).
play() {
  local at=$1 at_menu=${2:-} key=${3:-2}
  await_screen 10 shows_banner || fail "no blue banner with yellow text"
  pointer_to_corner
  # The game drops a key that comes before the question is asked.
  for _ in $(seq 10); do
    xdotool key "$key"
    await_screen 2 shows_title && break
  done
  shows_title || fail "the answer key brought no title page"
  pointer_to_corner
  $at title "the title page after the sound question's key"
  click_picture 232 152
  await_screen 30 shows_menu || fail "no menu after a click on OK"
  pointer_to_corner
  $at menu "the menu after the title's OK"
  [ -n "$at_menu" ] && $at_menu "$at"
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
