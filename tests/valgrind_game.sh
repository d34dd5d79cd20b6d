#!/usr/bin/env bash
# Memcheck over a whole scripted program run: the sound question, the
# title, a lost and a won game with the name entry and the high-score file,
# and QUIT. Any invalid access, use of an undefined value or definite leak
# fails the test.
set -euo pipefail
build=$2

if grep -q '^MORLEX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "skipped: the sanitizer build checks memory its own way"
  exit 0
fi
if ! command -v valgrind >/dev/null; then
  echo "skipped: valgrind is not installed"
  exit 0
fi

valgrind --quiet --error-exitcode=1 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect \
  --show-leak-kinds=definite,indirect --track-origins=yes \
  "$build/tests/test_whole_game"
