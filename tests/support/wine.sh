# Runs the Windows edition's programs under Wine, quietly and quickly. Source
# it and call start_wine PREFIX, or run it:
#   tests/support/wine.sh run BUILD COMMAND...
# which starts Wine in BUILD/wine, runs COMMAND (ctest, say) with the
# environment that reaches every Wine program it starts, and ends Wine.
#
# One persistent Wine server serves every program: a program then starts
# in a fraction of a second instead of the seconds a server's start takes.
# Wine's sound goes through ALSA to a file (the machine may have no sound
# card): $wine_sound gets what Windows programs play.

# start_wine PREFIX: a Wine prefix in PREFIX (made the first time), its
# server started and kept; sets WINEPREFIX and wine_sound. Returns 1, with
# Wine's words, when Wine cannot start.
start_wine() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  # No Mono and no Gecko: Wine would offer to download them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # Wine spells Windows' file names in the locale's character set: in the
  # C locale of a bare machine, a name outside ASCII could not be made.
  export LC_ALL=C.UTF-8
  mkdir -p "$WINEPREFIX"
  wine_sound=$WINEPREFIX/sound.raw
  : >"$wine_sound"
  # ALSA's default device writes into the file, whatever the machine has.
  export ALSA_CONFIG_PATH=$WINEPREFIX/alsa.conf
  cat >"$ALSA_CONFIG_PATH" <<EOF
</usr/share/alsa/alsa.conf>
pcm.!default { type file; slave.pcm "null"; file "$wine_sound"; format "raw" }
EOF
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if ! wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1; then
      echo "Wine could not make its prefix in $WINEPREFIX:" >&2
      cat "$WINEPREFIX/wineboot.log" >&2
      return 1
    fi
    wineserver -w
    # ALSA is the sound driver, not a sound server that is not running.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p
  # The machine's DOS has one drive, the drive of the program's working
  # directory (Z:, where Wine shows this machine's files): the temporary
  # folder, where the tests keep their game data, lies there too.
  local temporary="$WINEPREFIX/temp"
  mkdir -p "$temporary"
  wine reg add 'HKCU\Environment' /v TEMP /d "Z:${temporary//\//\\}" /f >/dev/null 2>&1
  wine reg add 'HKCU\Environment' /v TMP /d "Z:${temporary//\//\\}" /f >/dev/null 2>&1
  # The prefix's own processes (services, the desktop) start with the first
  # program and live as long as the server: they start here, on no stream
  # of a caller's, who would otherwise wait on them for the end of a
  # program's output.
  wineboot </dev/null >/dev/null 2>&1
}

stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  return 0
}

if [ "${1:-}" = run ] && [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  build=$2
  shift 2
  command -v wine >/dev/null || {
    echo "Wine is not installed (scripts/setup.sh test installs it)" >&2
    exit 1
  }
  start_wine "$build/wine"
  trap stop_wine EXIT
  "$@"
fi
