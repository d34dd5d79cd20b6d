#!/usr/bin/env bash
# The man page and --help describe the same options, word for word.
set -euo pipefail
morlex=$1 source_dir=$3
help_text=$("$morlex" --help)
page=$(MANWIDTH=200 man -l "$source_dir/packaging/morlex.6" 2>/dev/null | col -b)

options_of() { grep -o -E -- '--[a-z-]+(=[A-Za-z0-9:]+)?' | sort -u; }
diff <(options_of <<<"$help_text") <(options_of <<<"$page") ||
  { echo "the man page and --help list different options"; exit 1; }

# Each option's description in --help, joined onto one line, stands in the
# man page too.
squash() { tr -s ' \n' ' '; }
flat_page=$(squash <<<"$page")
status=0
while IFS= read -r line; do
  [[ $line =~ ^\ \ (--[^ ]+)\ +(.*)$ ]] || continue
  description=${BASH_REMATCH[2]}
  if [[ $flat_page != *"$description"* ]]; then
    echo "the man page lacks: $description"
    status=1
  fi
done <<<"$help_text"
exit $status
