#!/usr/bin/env bash
# MORLEX's real window side by side with the mine games a Debian player
# would pick instead (xdemineur, sgt-puzzles' mines, GNOME Mines), each
# alone on a bare X server of its own, in alternating order run after run:
#   start-up   launch to the first frame with something drawn in it, by
#              bench/first_frame.c, which reads every new top-level window
#              back each millisecond until it shows more than one colour
#   idle       CPU while nobody touches it, 10 s (MORLEX at the sound
#              question, the title, the menu and the board)
#   motion     CPU while the pointer sweeps over the window, 10 s at 125
#              moves a second (an office mouse) and 10 s at 1,000 (a gaming
#              mouse), sent through XTEST by bench/pointer_motion.c
#   peak RSS   the most resident memory it reached
# CPU is read from the scheduler's nanosecond counters of every thread, as
# a percentage of one core. MORLEX runs at twice the picture's size
# (640 x 480), near the peers' own window sizes, so that every window costs
# the screenshots about the same; its start-up is measured once more with a
# sound server running (PulseAudio on a private runtime folder), where the
# sound device is opened only at the first sound. Every program is started
# by the probe itself, as a desktop starts it (its environment is the
# probe's). When the benchmark runs as root, both starts are measured
# again as a player (an unprivileged user of its own home, morlex-player
# and morlex-player-pulse), as players run the game: the display library
# keeps the X input method's compose table parsed in the game's cache
# folder for a player, never for root, who parses it at every start; the
# root figures (morlex, morlex-pulse) stay, and the idle and motion runs
# are root's. Prints each run and then the medians, with MORLEX's ratio to
# each peer.
#   bench/peers.sh [MORLEX_BINARY] [RUNS]
# PEERS="xdemineur sgt-mines gnome-mines" names the peers to run ("" for
# MORLEX alone). They come from Debian: scripts/setup.sh bench installs
# them (make test does not need them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
morlex=${1:-$here/build/morlex}
runs=${2:-5}
# bench/run.sh passes the build directory second: the default count then.
case $runs in '' | *[!0-9]*) runs=5 ;; esac
seconds=10

for tool in Xvfb xauth xdotool xwininfo import convert cc pulseaudio pactl; do
  command -v "$tool" >/dev/null || {
    echo "peers: $tool is not installed" >&2
    exit 1
  }
done
[ -x "$morlex" ] || {
  echo "peers: no MORLEX binary at $morlex (make build first)" >&2
  exit 1
}
work=$(mktemp -d)
declare -A command=(
  [morlex]="$morlex --scale=2"
  [morlex-pulse]="$morlex --scale=2"
  [xdemineur]=/usr/games/xdemineur
  [sgt-mines]=/usr/games/sgt-mines
  [gnome-mines]=/usr/games/gnome-mines
)
# The probe's environment and options for each program beyond the usual.
declare -A environment=(
  [morlex]=SDL_AUDIODRIVER=dummy
  [morlex-pulse]=SDL_AUDIODRIVER=pulseaudio
)
declare -A probe_options=()
programs=(morlex morlex-pulse)
if [ "$(id -u)" = 0 ]; then
  programs+=(morlex-player morlex-player-pulse)
  player="HOME=$work/player XDG_CACHE_HOME=$work/player/.cache \
XDG_DATA_HOME=$work/player/.local/share XDG_CONFIG_HOME=$work/player/.config \
XAUTHORITY=$work/player/x_authority"
  for name in morlex-player morlex-player-pulse; do
    command[$name]="$morlex --scale=2"
    probe_options[$name]="-u 65534:65534"
  done
  environment[morlex-player]="$player SDL_AUDIODRIVER=dummy"
  environment[morlex-player-pulse]="$player SDL_AUDIODRIVER=pulseaudio"
fi
for peer in ${PEERS-xdemineur sgt-mines gnome-mines}; do
  if [ -x "${command[$peer]}" ]; then
    programs+=("$peer")
  else
    echo "peers: ${command[$peer]} is missing; left out" >&2
  fi
done

pid=""
watcher=""
sound_server=""
# Whatever failed, everything started here stops: a failing step in here
# must not end the clean-up.
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$watcher" ] && wait "$watcher" 2>/dev/null
  [ -n "$sound_server" ] && kill "$sound_server" 2>/dev/null &&
    wait "$sound_server" 2>/dev/null
  stop_x_display
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/first_frame" "$here/bench/first_frame.c" -lXext -lX11 || {
  echo "peers: bench/first_frame.c did not build (libx11-dev, libxext-dev)" >&2
  exit 1
}
cc -O2 -o "$work/pointer_motion" "$here/bench/pointer_motion.c" -lXtst -lX11 || {
  echo "peers: bench/pointer_motion.c did not build (libxtst-dev)" >&2
  exit 1
}
# shellcheck source=../tests/support/x_display.sh
source "$here/tests/support/x_display.sh"
start_x_display || {
  echo "peers: no X server" >&2
  exit 1
}
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
if [[ " ${programs[*]} " == *" morlex-player "* ]]; then
  chmod 755 "$work"
  mkdir -m 755 "$work/player"
  chown 65534:65534 "$work/player"
  install -m 644 "$XAUTHORITY" "$work/player/x_authority"
fi

# The sound server: a sink that plays into nothing, on a private socket.
export PULSE_RUNTIME_PATH=$work/pulse PULSE_SERVER=unix:$work/pulse/native
mkdir -p "$PULSE_RUNTIME_PATH"
cat >"$work/pulse.pa" <<EOF
load-module module-null-sink sink_name=speakers
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
EOF
pulseaudio -n -F "$work/pulse.pa" --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no >"$work/pulse.log" 2>&1 &
sound_server=$!
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || {
  echo "peers: the sound server did not start" >&2
  cat "$work/pulse.log" >&2
  exit 1
}

now_ns() { date +%s%N; }

# Nanoseconds on the processor of every thread of the process.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'
}

cpu_percent_over() {  # pid, then a command to run meanwhile
  local p=$1
  shift
  local before after start end
  before=$(cpu_ns "$p")
  start=$(now_ns)
  "$@"
  after=$(cpu_ns "$p")
  end=$(now_ns)
  awk -v c=$((after - before)) -v t=$((end - start)) \
    'BEGIN {printf "%.4f", 100 * c / t}'
}

idle() { sleep "$seconds"; }

# The pointer sweeps to and fro over the window, $1 moves a second.
sweep() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  "$work/pointer_motion" "$1" "$seconds" "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# Launches a program under the probe and waits for its first frame with
# content; sets pid, window and the start-up seconds. The probe (watcher)
# stays until the program ends.
launch() {
  local name=$1
  # shellcheck disable=SC2086
  exec 3< <(exec env ${environment[$name]-} "$work/first_frame" \
    ${probe_options[$name]-} ${command[$name]} 2>"$work/$name.log")
  watcher=$!
  startup="" pid="" window=""
  read -r startup pid window <&3 || true
  exec 3<&-
  [ -n "$window" ] || {
    echo "peers: $name showed no frame" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
}

finish() {
  rss=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' /proc/"$pid"/status)
  kill "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  pid=""
  watcher=""
  sleep 0.5
}

reached() {
  echo "peers: MORLEX did not reach $1" >&2
  exit 1
}

# A player's start fills the game's cache folder once; the runs measure
# the starts after it.
if [[ " ${programs[*]} " == *" morlex-player "* ]]; then
  launch morlex-player
  finish
fi

results=$work/results
: >"$results"
for run in $(seq "$runs"); do
  # Alternating order: rotated by one each run, reversed every other run.
  order=()
  n=${#programs[@]}
  for i in $(seq 0 $((n - 1))); do order+=("${programs[$(((i + run) % n))]}"); done
  if [ $((run % 2)) = 0 ]; then
    reversed=()
    for ((i = n - 1; i >= 0; i--)); do reversed+=("${order[$i]}"); done
    order=("${reversed[@]}")
  fi
  for name in "${order[@]}"; do
    launch "$name"
    if [[ $name == morlex-* ]]; then
      finish
      echo "$name $startup" >>"$results"
      printf 'run %d %-19s start-up %6.3f s\n' "$run" "$name" "$startup"
      continue
    fi
    sleep 2
    if [ "$name" = morlex ]; then
      idle_question=$(cpu_percent_over "$pid" idle)
      game=$pid
      window_geometry
      answer_question 2 || reached "the title"
      sleep 1
      idle_title=$(cpu_percent_over "$pid" idle)
      open_menu || reached "the menu"
      sleep 2
      idle_menu=$(cpu_percent_over "$pid" idle)
      click_menu 100 64 || reached "the menu's buttons"
      await_screen 60 shows_mine_dialog || reached "the mine count"
      click_pixel 220 144
      await_screen 60 shows_board || reached "the board"
      game=""
      sleep 1
      idle_board=$(cpu_percent_over "$pid" idle)
      idle=$idle_question
      echo "morlex-states $idle_question $idle_title $idle_menu $idle_board" >>"$results"
    else
      idle=$(cpu_percent_over "$pid" idle)
    fi
    motion=$(cpu_percent_over "$pid" sweep 125)
    fast_motion=$(cpu_percent_over "$pid" sweep 1000)
    finish
    echo "$name $startup $idle $motion $rss $fast_motion" >>"$results"
    printf 'run %d %-19s start-up %6.3f s  idle %8.4f %%  motion %7.3f %% (1,000/s %7.3f %%)  peak RSS %6.1f MiB\n' \
      "$run" "$name" "$startup" "$idle" "$motion" "$fast_motion" "$rss"
  done
done

median() {  # name, column
  awk -v n="$1" -v c="$2" '$1 == n {print $c}' "$results" | sort -g |
    awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
echo
echo "medians of $runs runs (CPU in % of one core):"
printf '%-19s %10s %10s %10s %11s %10s\n' program start-up/s idle/% motion/% motion1000/% RSS/MiB
for name in "${programs[@]}"; do
  printf '%-19s %10s %10s %10s %11s %10s\n' "$name" "$(median "$name" 2)" \
    "$(median "$name" 3)" "$(median "$name" 4)" "$(median "$name" 6)" \
    "$(median "$name" 5)"
done
printf 'MORLEX idle at the sound question %s %%, title %s %%, menu %s %%, board %s %%\n' \
  "$(median morlex-states 2)" "$(median morlex-states 3)" \
  "$(median morlex-states 4)" "$(median morlex-states 5)"
echo
# The start-up that a player sees is the one compared.
starter=morlex
[[ " ${programs[*]} " == *" morlex-player "* ]] && starter="morlex-player"
echo "MORLEX / peer (start-up: $starter):"
for name in "${programs[@]}"; do
  case $name in morlex*) continue ;; esac
  ratio() {
    awk -v a="$(median "${2:-morlex}" "$1")" -v b="$(median "$name" "$1")" \
      'BEGIN {if (b > 0) printf "%.3f", a / b; else print "-"}'
  }
  printf '%-12s start-up %s  idle %s  motion %s (1,000/s %s)  RSS %s\n' "$name" \
    "$(ratio 2 "$starter")" "$(ratio 3)" "$(ratio 4)" "$(ratio 6)" "$(ratio 5)"
done
