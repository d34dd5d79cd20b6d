# The one X display helper of the scripts that run the real window (tests
# and benchmarks): a private X server, the game's window on it, its picture
# and the pointer. Source it after setting work (a scratch directory of the
# script's own) and, once the game runs, game (its process).
#
# The server picks a free display number itself and names it only once it
# listens, so that scripts of other users or of other checkouts on the same
# machine, and files a killed server left behind, never make two servers
# share a number; its cookie keeps every other client out.
#
# Every wait here waits for what it needs to see, within limits far above
# what a loaded machine takes, and says what it waited for when they pass.

# Exits with 77, the status CTest counts as skipped, when a tool is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  done
}

# Ends what a check started, however its script ends (trap it on EXIT):
# the game, what the script's stop_helpers stops, the X server, $work.
end_window_check() {
  [ -n "${game:-}" ] && kill -9 "$game" 2>/dev/null && wait "$game" 2>/dev/null
  declare -F stop_helpers >/dev/null && stop_helpers
  stop_x_display
  rm -rf "$work"
}

# fail WHAT...: ends the script with what failed, the last picture of the
# screen kept beside the build as SCRIPT_failure.png, what the script's
# keep_on_failure keeps, and what the game said into $game_log.
fail() {
  local kept
  kept="$build/$(basename "$0" .sh)_failure.png"
  echo "FAIL: $*"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$kept" 2>/dev/null &&
    echo "screen saved as $kept"
  declare -F keep_on_failure >/dev/null && keep_on_failure
  echo "--- the game is $(game_runs || echo "no longer ")running; it said:"
  cat "${game_log:-/dev/null}" 2>/dev/null
  exit 1
}

# start_x_display: a screen of $X_SCREEN (1280x1024x24 when not set),
# without the extensions named in $X_EXTENSIONS_OFF; sets
# DISPLAY, XAUTHORITY, x_server (the server's process) and x_number (its
# display number); returns 1, after the server's log, when it does not come
# up within 30 s.
start_x_display() {
  local cookie extension off=()
  for extension in ${X_EXTENSIONS_OFF:-}; do off+=(-extension "$extension"); done
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  export XAUTHORITY="$work/x_authority"
  rm -f "$XAUTHORITY" "$work/x_number"
  # The server takes every cookie of the file, whatever display it names.
  xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
  # A server that resets when its last client leaves drops a connection
  # that comes meanwhile: the game's, when a look for its window has just
  # ended. This one never resets.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -noreset \
    -screen 0 "${X_SCREEN:-1280x1024x24}" -nolisten tcp \
    "${off[@]}" \
    3>"$work/x_number" >"$work/x_server.log" 2>&1 &
  x_server=$!
  x_number=""
  local _
  for _ in $(seq 300); do
    # The number is whole once its line has ended.
    [ "$(wc -l <"$work/x_number")" -gt 0 ] && x_number=$(tr -dc 0-9 <"$work/x_number")
    [ -n "$x_number" ] && break
    kill -0 "$x_server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$x_number" ]; then
    echo "the X server did not start:" >&2
    cat "$work/x_server.log" >&2
    stop_x_display
    return 1
  fi
  xauth -q -f "$XAUTHORITY" add ":$x_number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=":$x_number"
}

stop_x_display() {
  [ -n "${x_server:-}" ] || return 0
  kill "$x_server" 2>/dev/null
  wait "$x_server" 2>/dev/null
  x_server=""
}

# Kills the server as a crash would, and takes away the socket it leaves,
# which would keep a server of another user from that number.
kill_x_display() {
  kill -KILL "$x_server" 2>/dev/null
  wait "$x_server" 2>/dev/null
  x_server=""
  rm -f "/tmp/.X11-unix/X$x_number"
}

# The game's process $game still runs.
game_runs() { kill -0 "$game" 2>/dev/null; }

# await_game_window [SECONDS]: waits (60 s unless told) for the game's
# window to be shown; sets window, left, top, width and height. Returns 1,
# saying why, when the game ends first or no window is shown in time.
await_game_window() {
  local seconds=${1:-60} deadline
  deadline=$((SECONDS + seconds))
  window=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    game_runs || {
      echo "the game ended before its window was shown" >&2
      x_server_report
      return 1
    }
    window=$(xdotool search --onlyvisible --name '^MORLEX$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "no MORLEX window was shown within $seconds s" >&2
    return 1
  fi
  window_geometry
}

# Whether the X server still runs, and what it said.
x_server_report() {
  echo "--- the X server on :${x_number:-?} is" \
    "$(kill -0 "${x_server:-0}" 2>/dev/null || echo "no longer ")running; it said:" >&2
  cat "$work/x_server.log" >&2
}

# Reads the window's place and size again (after a resize or a switch to
# fullscreen and back).
window_geometry() {
  local geometry
  geometry=$(xwininfo -id "$window") || return 1
  left=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
  top=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
  width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
  height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
}

# The screen point at the centre of picture pixel ($1, $2), in the 4:3
# window that the picture fills.
picture_point() {
  echo $((left + ($1 * width + width / 2) / 320)) \
    $((top + ($2 * height + height / 2) / 200))
}

point_at_pixel() {
  # shellcheck disable=SC2046
  xdotool mousemove $(picture_point "$1" "$2")
}

# Clicks picture pixel ($1, $2) with button $3 (1, the left, unless told).
# The window queues every press and release for the game's next look at
# the mouse, so a click is never lost however busy the machine is; the
# game must only be at the screen that takes it.
click_pixel() {
  point_at_pixel "$1" "$2"
  xdotool mousedown "${3:-1}"
  sleep 0.05
  xdotool mouseup "${3:-1}"
}

# A picture of the whole screen in $1.
take_shot() { timeout 20 import -window root "$1" 2>/dev/null; }

# The colour (RRGGBB) of picture pixel ($1, $2) in the screen picture $3.
colour_in() {
  local sx sy
  read -r sx sy <<<"$(picture_point "$1" "$2")"
  convert "$3" -format "%[hex:p{$sx,$sy}]" info: 2>/dev/null | cut -c1-6
}

# The colour of picture pixel ($1, $2) now.
colour_at() {
  take_shot "$work/shot.png" && colour_in "$1" "$2" "$work/shot.png"
}

# The share of the window's pixels in screen picture $1 that have colour
# $2 (RRGGBB).
colour_share() {
  convert "$1" -crop "${width}x${height}+${left}+${top}" +repage \
    -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:mean]' info:
}

greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# await_screen SECONDS COMMAND...: waits until COMMAND succeeds on a new
# picture of the screen, kept in $shot ($work/shot.png unless set); returns
# 1 when it has not within SECONDS, or when the game ended.
await_screen() {
  local deadline=$((SECONDS + $1))
  shift
  shot=${shot:-$work/shot.png}
  while :; do
    take_shot "$shot" && "$@" && return 0
    [ -z "${game:-}" ] || game_runs || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The pixels in $pixels ("X,Y,RRGGBB ..."), all at once, in $shot.
shows_pixels() {
  local pixel x y colour
  for pixel in $pixels; do
    IFS=, read -r x y colour <<<"$pixel"
    [ "$(colour_in "$x" "$y" "$shot")" = "$colour" ] || return 1
  done
}

# await_pixels SECONDS "X,Y,RRGGBB ...": waits until the picture shows
# every one of those pixels.
await_pixels() {
  local pixels=$2
  await_screen "$1" shows_pixels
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
# The whole menu once the dissolve has ended: its black panel and the faces
# of its six grey buttons, each at its lower left, where the pointer that
# the game draws does not stand after any click of these scripts.
menu_pixels="65,35,000000 75,90,AAAAAA 137,90,AAAAAA 201,90,AAAAAA
  75,150,AAAAAA 137,150,AAAAAA 201,150,AAAAAA"
shows_menu() { pixels=$menu_pixels shows_pixels; }
# The mine-count dialog's black number box.
shows_mine_dialog() { pixels="85,115,000000" shows_pixels; }
# A new board: covered cells where the menu was and in the middle.
shows_board() { pixels="65,35,AAAAAA 104,104,AAAAAA" shows_pixels; }

# The result dialog of a won or lost game: its black box from (80, 80) to
# (240, 120) with the grey OK button from (180, 90) to (230, 110).
shows_result() {
  pixels="84,84,000000 236,84,000000 84,116,000000 236,116,000000
    176,100,000000 160,115,000000 185,95,AAAAAA 225,105,AAAAAA" shows_pixels
}

# The name keyboard: its black box from (60, 30) to (259, 169), the empty
# black name field and the grey OK button from (196, 132) to (236, 152).
shows_name_keyboard() {
  pixels="64,34,000000 255,34,000000 64,165,000000 255,165,000000
    130,142,000000 200,136,AAAAAA 232,148,AAAAAA" shows_pixels
}

# Answers the sound question with key $1 and waits for the title page. The
# game throws away a key that came before it asked, so the key is given
# again while the question stays.
answer_question() {
  await_screen 60 shows_banner || return 1
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    point_at_pixel 160 100
    xdotool key "$1"
    await_screen 3 shows_title && return 0
    game_runs || return 1
  done
  return 1
}

# Clicks the title page's OK button, whose centre is pixel (230, 152).
click_ok() { click_pixel 230 152; }

# From the title page to the whole menu.
open_menu() {
  click_ok
  await_screen 60 shows_menu
}

# click_menu X Y: clicks the menu's button under picture pixel (X, Y) once
# the menu takes clicks. Its picture comes before that: after the title's
# dissolve the last sound still plays, and a press meanwhile is held for
# the menu to wait out. The menu frames the button under the pointer in
# light blue only from the loop that takes the clicks; the pointer goes
# off the buttons and back until it does, as a remembered frame is drawn
# again only after the pointer has left its button.
click_menu() {
  local left_edge=196 top_edge=105 deadline=$((SECONDS + 60))
  [ "$1" -lt 191 ] && left_edge=133
  [ "$1" -lt 128 ] && left_edge=70
  [ "$2" -lt 100 ] && top_edge=42
  local pixels="$((left_edge - 1)),$((top_edge + 20)),5555FF"
  until { point_at_pixel 65 100 && point_at_pixel "$1" "$2" &&
    await_screen 2 shows_pixels; }; do
    [ "$SECONDS" -lt "$deadline" ] && game_runs || return 1
  done
  click_pixel "$1" "$2"
}

# Whether SDL's file audio driver wrote anything but silence into $1 (its
# samples are 32-bit floats).
heard_sound() {
  od -A n -t f4 -v "$1" |
    awk '{ for (i = 1; i <= NF; ++i) if ($i > 0.01 || $i < -0.01) found = 1 }
         END { exit !found }'
}

# await_game_exit [SECONDS]: waits (30 s unless told) for the game's
# process $game to end; then sets status to its exit status and game to
# "". Returns 1 while it still runs.
await_game_exit() {
  local deadline=$((SECONDS + ${1:-30}))
  while game_runs && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  game_runs && return 1
  status=0
  wait "$game" || status=$?
  game=""
}
