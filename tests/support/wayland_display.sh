# A private Wayland compositor for the scripts that run the real window on
# it: Weston with its X11 backend on a private X server (its headless
# backend makes SDL 2.26's Wayland driver fail at start), so that pictures
# of the compositor's output come from the X server and xdotool's pointer
# and keys reach the game through Weston. Source x_display.sh, then this,
# and start the X server (start_x_display); then start_wayland_display
# [SCALE] (the output's pixels to a point of the desktop, 1 when not given)
# sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR (a private 0700 folder in
# $work) and wayland_server (Weston's process), or returns 1 when Weston
# does not come up. The game itself is started with DISPLAY unset
# (on_wayland).
#
# Weston's output fills the top left 1280 x 1024 of a larger X screen.
# Weston follows the X pointer by how far it moves, and learns where it is
# only when it comes in from outside its output: wayland_pointer_home
# brings it in to the output's far corner, where the pictures of windows
# leave it out. The desktop is one colour that the game never draws, so
# that the game's window is where the output is not that colour.
X_SCREEN=1344x1088x24
wayland_desktop=102030

start_wayland_display() {
  command -v weston >/dev/null || return 1
  local name="morlex-$$-$RANDOM"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  # No panel, no animations, no screen lock, no on-screen keyboard: the
  # desktop is the one colour until a window maps, which then shows at once.
  cat >"$work/weston.ini" <<EOF
[core]
idle-time=0

[shell]
background-color=0xff$wayland_desktop
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[input-method]
path=
EOF
  # The output fills the X server's 1280 x 1024 screen at any scale.
  local scale=${1:-1}
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
    --socket="$name" --scale="$scale" \
    --width=$((1280 / scale)) --height=$((1024 / scale)) \
    >"$work/weston.log" 2>&1 &
  wayland_server=$!
  export WAYLAND_DISPLAY=$name
  # Up when its socket is there and the desktop is painted.
  for _ in $(seq 300); do
    kill -0 "$wayland_server" 2>/dev/null || break
    if [ -S "$XDG_RUNTIME_DIR/$name" ]; then
      wayland_pointer_home
      # Keys go to Weston wherever the pointer is.
      xdotool windowfocus "$(xwininfo -root -children |
        awk '/"Weston Compositor/ { print $1; exit }')" 2>/dev/null
      take_shot "$work/desktop.png" &&
        [ "$(convert "$work/desktop.png" -format '%[hex:p{0,0}] %[hex:p{1279,0}]' \
          info: 2>/dev/null)" = "${wayland_desktop^^} ${wayland_desktop^^}" ] &&
        return 0
    fi
    sleep 0.1
  done
  echo "weston did not come up:" >&2
  cat "$work/weston.log" >&2
  stop_wayland_display
  return 1
}

wayland_pointer_home() { xdotool mousemove 1320 1060 mousemove 1279 1023; }

stop_wayland_display() {
  [ -n "${wayland_server:-}" ] || return 0
  kill "$wayland_server" 2>/dev/null
  wait "$wayland_server" 2>/dev/null
  wayland_server=""
}

# Put before the game's command line, it runs the game on the compositor,
# not on the X server: "${on_wayland[@]}" morlex ...
on_wayland=(env -u DISPLAY SDL_VIDEODRIVER=wayland)

# The rectangle of picture $1 that is not the desktop, as WxH+X+Y, leaving
# out the corner where the desktop's pointer is parked. A black border
# makes the desktop the background that the box is found on, even where a
# window covers all four corners.
wayland_window_box() {
  local box
  box=$(convert "$1" -crop 1280x1024+0+0 +repage \
    -fill "#$wayland_desktop" -draw 'rectangle 1200,944 1279,1023' \
    -fill white +opaque "#$wayland_desktop" -fill black -opaque "#$wayland_desktop" \
    -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  echo "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((BASH_REMATCH[3] - 1))+$((BASH_REMATCH[4] - 1))"
}

# Waits up to $1 seconds for the game's window to show something other
# than the desktop, the same twice, at size $2 (WxH, any size when not
# given); sets left, top, width and height, as find_game_window does for an
# X window, and keeps the picture in $shot. The pointer goes home first.
find_wayland_window() {
  local box last=""
  wayland_pointer_home
  for _ in $(seq $(($1 * 5))); do
    take_shot "$shot"
    box=$(wayland_window_box "$shot")
    if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
      [ "$box" = "$last" ]; then
      width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
      left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
      [ -z "${2:-}" ] || [ "${width}x$height" = "$2" ] && return 0
    fi
    last=$box
    sleep 0.2
  done
  return 1
}

# The colour (RRGGBB) of picture pixel ($1, $2) of the window at left, top,
# width and height on a new picture of the screen, kept in $shot.
screen_colour_at() {
  take_shot "$shot"
  convert "$shot" -format \
    "%[hex:p{$((left + (2 * $1 + 1) * width / 640)),$((top + (2 * $2 + 1) * height / 400))}]" \
    info: | cut -c1-6
}

# Waits up to $4 seconds for picture pixel ($1, $2) to show colour $3.
await_screen_colour() {
  for _ in $(seq $(($4 * 4))); do
    [ "$(screen_colour_at "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  return 1
}
