#!/usr/bin/env bash
# Fails when CTest skipped a test: on the project's own machines the set-up
# installs every tool that the tests need, so a skip is a fault of the
# set-up that would otherwise pass unseen.
#   scripts/no_skipped_tests.sh JUNIT_REPORT (ctest --output-junit)
set -euo pipefail
report=$1
[ -s "$report" ] || { echo "no test report at $report" >&2; exit 1; }
skipped=$(grep -o '<testcase name="[^"]*"[^>]*status="notrun"' "$report" |
  sed 's/<testcase name="\([^"]*\)".*/\1/') || true
[ -z "$skipped" ] && exit 0
echo "these tests were skipped, which make test does not allow:" >&2
sed 's/^/  /' <<<"$skipped" >&2
exit 1
