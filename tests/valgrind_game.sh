#!/usr/bin/env bash
# Memcheck over whole program runs: the scripted one from the sound
# question through a lost and a won game to QUIT, and twenty random games
# of the soak over a few runs, most of them with sound. Any invalid access,
# use of an undefined value or definite leak fails the test.
set -euo pipefail
build=$2

if ! command -v valgrind >/dev/null; then
  echo "SKIP: valgrind is not installed (scripts/setup.sh installs it)"
  exit 77
fi

memcheck() {
  valgrind --quiet --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect --track-origins=yes "$@"
}
memcheck "$build/tests/test_whole_game"
memcheck "$build/tests/soak" --games=20 --seed=2
