#!/usr/bin/env bash
# The shipped sound effects are exactly what their readable sources make.
set -euo pipefail
build=$2
source=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/tools/make_sounds" "$source/data/sounds" "$out"
status=0
for name in click reveal letter you_won you_lost; do
  if ! cmp "$out/$name.mrx" "$source/data/$name.mrx"; then
    echo "data/$name.mrx differs from what data/sounds/$name.txt makes" >&2
    status=1
  fi
done
made=$(cd "$out" && ls | sort | tr '\n' ' ')
if [ "$made" != "click.mrx letter.mrx reveal.mrx you_lost.mrx you_won.mrx " ]; then
  echo "data/sounds makes other effects than the game plays: $made" >&2
  status=1
fi
exit $status
