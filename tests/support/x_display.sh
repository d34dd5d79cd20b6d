# Shared by the scripts that run the real window: a private X server on the
# first free display of :61 to :64 (or of $X_DISPLAYS, for a script with a
# range of its own; a screen of $X_SCREEN, 1280x1024x24 when not set), and
# pictures of its screen. Source it,
# then call start_x_display; it sets DISPLAY and x_server (the server's
# process), or returns 1 when no server could start. stop_x_display ends
# the server and waits for it, so that the display is free again.

start_x_display() {
  command -v Xvfb >/dev/null || return 1
  local number
  for number in ${X_DISPLAYS:-61 62 63 64}; do
    # A display whose lock another server holds is not ours, even while
    # that server still answers.
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 "${X_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    x_server=$!
    for _ in $(seq 50); do
      kill -0 "$x_server" 2>/dev/null || break
      if [ "$({ tr -d ' \n' <"/tmp/.X$number-lock"; } 2>/dev/null)" = "$x_server" ] &&
        xwininfo -display ":$number" -root >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
      fi
      sleep 0.1
    done
    stop_x_display
  done
  return 1
}

# For a script that starts its own server: sets display to the first of the
# given numbers that no live server holds (a server killed under a game
# leaves its lock behind, which is cleared); returns 1 when none is free.
pick_free_display() {
  local n holder
  display=""
  for n in "$@"; do
    holder=$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock") || holder=""
    if [ -z "$holder" ] || [ ! -d "/proc/$holder" ]; then
      rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
      display=":$n"
      return 0
    fi
  done
  return 1
}

# Starts Xvfb on the display that pick_free_display chose, logging into $1;
# sets xvfb (its process) and DISPLAY, and waits until it answers.
start_own_x_server() {
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$1" 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 100); do
    xdotool getmouselocation >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

# Waits up to 10 s for the game's shown window; sets window and its
# geometry as xdotool gives it (X, Y, WIDTH, HEIGHT). Returns 1, after the
# game's output in $1, when none appears.
await_shown_game_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^MORLEX$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "no MORLEX window appeared" >&2
    cat "$1" >&2
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# The window point at the centre of picture pixel ($1, $2), for the 4:3
# window that await_shown_game_window found.
window_point() {
  echo $(((2 * $1 + 1) * WIDTH / 640)) $(((2 * $2 + 1) * HEIGHT / 400))
}

# The colour (RRGGBB) of picture pixel ($1, $2) in a screenshot of the
# window, kept in $work/shot.png.
window_colour_at() {
  timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null
  local wx wy
  read -r wx wy <<<"$(window_point "$1" "$2")"
  convert "$work/shot.png" -format "%[hex:p{$wx,$wy}]" info: | cut -c1-6
}

# Clicks picture pixel ($1, $2) with button $3 (1, the left, when not
# given), held as long as a hand holds it, so that the game's poll sees it.
window_click() {
  local wx wy
  read -r wx wy <<<"$(window_point "$1" "$2")"
  xdotool mousemove --window "$window" "$wx" "$wy"
  sleep 0.1
  xdotool mousedown "${3:-1}"
  sleep 0.15
  xdotool mouseup "${3:-1}"
  sleep 0.2
}

stop_x_display() {
  [ -n "${x_server:-}" ] || return 0
  kill "$x_server" 2>/dev/null
  wait "$x_server" 2>/dev/null
  x_server=""
}

# Waits up to 10 s for the game's window; sets window, left, top, width and
# height.
find_game_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^MORLEX$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  local geometry
  geometry=$(xwininfo -id "$window")
  left=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
  top=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
  width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
  height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
}

# Points the desktop pointer at pixel ($1, $2) of the picture, which fills
# the 4:3 window.
point_at_pixel() {
  xdotool mousemove $((left + ($1 * width + width / 2) / 320)) \
    $((top + ($2 * height + height / 2) / 200))
}

# A picture of the screen in $1.
take_shot() { import -window root "$1" 2>/dev/null; }

# The share of the window's pixels in picture $1 that have colour $2 (hex
# RRGGBB).
colour_share() {
  convert "$1" -crop "${width}x${height}+${left}+${top}" +repage \
    -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:mean]' info:
}

greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Waits up to $1 seconds until the command after it succeeds on a new
# picture of the screen, kept in $shot.
await_screen() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    take_shot "$shot"
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# What the screen in $shot shows.
shows_banner() {
  greater "$(colour_share "$shot" 0000AA)" 0.05 &&
    greater "$(colour_share "$shot" FFFF55)" 0.005
}
# The title page: graphics mode (no blue boxes), the grey OK button.
shows_title() {
  greater 0.001 "$(colour_share "$shot" 0000AA)" &&
    greater "$(colour_share "$shot" AAAAAA)" 0.01
}
# The menu's six grey buttons.
shows_menu() { greater "$(colour_share "$shot" AAAAAA)" 0.15; }

# Answers the sound question with key $1 and waits for the title page.
answer_question() {
  xdotool mousemove $((left + width / 2)) $((top + height / 2))
  xdotool key "$1"
  await_screen 10 shows_title
}

# Clicks the title page's OK button, whose centre is pixel (230, 152),
# holding the button down as long as a hand does.
click_ok() {
  point_at_pixel 230 152
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

# Whether SDL's file audio driver wrote anything but silence into $1 (its
# samples are 32-bit floats).
heard_sound() {
  od -A n -t f4 -v "$1" |
    awk '{ for (i = 1; i <= NF; ++i) if ($i > 0.01 || $i < -0.01) found = 1 }
         END { exit !found }'
}

# Waits up to 5 s for the game's process $game to end; then sets status to
# its exit status and game to "". Returns 1 while it still runs.
await_game_exit() {
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && return 1
  wait "$game"
  status=$?
  game=""
}
