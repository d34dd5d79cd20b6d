#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs built from
# bench/bench_*.cpp, then the scripts bench/*.sh against the built game.
# Called as: bash bench/run.sh <build dir>
set -u
build=$(realpath "${1:-build}")
here=$(dirname "$(realpath "$0")")
source_dir=$(dirname "$here")
status=0
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
for script in "$here"/*.sh; do
  [ "$(basename "$script")" = run.sh ] && continue
  echo "== $(basename "$script")"
  bash "$script" "$build/morlex" "$build" "$source_dir"
  case $? in
    0) ;;
    77) echo "(skipped: a tool is missing)" ;;
    *) status=1 ;;
  esac
done
exit $status
