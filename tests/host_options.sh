#!/usr/bin/env bash
# The real binary's host options: what each argument list prints, where,
# and the exit status, before any window opens.
# Called as: bash host_options.sh <morlex binary> <build dir> <source dir>
set -u
morlex=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/a_file"
failures=0

# check STATUS STREAM FIRST-LINE ARGUMENT...: the first line of standard
# output or error (the other stream must stay empty) and the status.
check() {
  local status=$1 stream=$2 first=$3
  shift 3
  # No display: an option that got as far as opening a window fails there.
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen-none \
    "$morlex" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  local shown="$work/out" quiet="$work/err"
  [ "$stream" = err ] && shown="$work/err" quiet="$work/out"
  local line
  line=$(head -1 "$shown")
  if [ "$got" != "$status" ] || [ "$line" != "$first" ] || [ -s "$quiet" ]; then
    echo "FAIL: morlex $*: status $got (want $status), first line '$line'" \
      "(want '$first' on std$stream)"
    failures=$((failures + 1))
  fi
}

usage="Usage: morlex [OPTION]..."
check 0 out "$usage" --help
check 0 out "$usage" -h
check 0 out "$usage" --version --help
check 0 out "morlex $(awk -F'[ )]' '/^project\(morlex VERSION/ { print $3 }' "$3/CMakeLists.txt")" --version
check 2 err "morlex: unknown option '--colour'" --colour
check 2 err "morlex: unexpected argument 'game.sav' (the game takes none)" game.sav
check 2 err "morlex: --scale needs a whole number from 1 to 16 (--scale=N), not '0'" --scale=0
check 2 err "morlex: --scale needs a whole number from 1 to 16 (--scale=N), not '999'" --scale=999
check 2 err "morlex: --aspect is 4:3 or square, not 'wide'" --aspect=wide
check 2 err "morlex: option --window takes no value" --window=1
check 2 err "morlex: --data-dir: there is no directory '$work/missing'" --data-dir="$work/missing"
check 2 err "morlex: --data-dir: '$work/a_file' is not a directory" --data-dir="$work/a_file"
check 2 err "morlex: --data-dir needs a directory (--data-dir=DIR)" --data-dir=
check 2 err "morlex: --headless replays a recording: give --replay=FILE" --headless
check 2 err "morlex: --record and --replay cannot be given together" --record=a --replay=b
check 1 err "morlex: $work/missing.mrr: no such file" --headless --replay="$work/missing.mrr"
check 1 err "morlex: $work/a_file: not a MORLEX recording (it does not start with 'morlex-recording')" --headless --replay="$work/a_file"
# The problem's line and a pointer to --help, nothing more, as GNU programs
# print them.
for arguments in --bogus --scale=x "--data-dir=$work/missing"; do
  refusal=$("$morlex" "$arguments" 2>&1 >/dev/null)
  [ "$(sed -n 2p <<<"$refusal")" = "Try 'morlex --help' for more information." ] &&
    [ "$(wc -l <<<"$refusal")" = 2 ] ||
    { echo "FAIL: morlex $arguments says: $refusal"; failures=$((failures + 1)); }
done

[ "$failures" = 0 ] && echo "PASS: host options" || exit 1
