#!/usr/bin/env bash
# Fails when CTest skipped a test on the project's own machines (CI, or
# MORLEX_NO_SKIPS=1): there the set-up installs every tool that the tests
# need, so a skip is a fault of the set-up that would otherwise pass unseen.
# Elsewhere (a container that may not mount a file system, say) it names
# the skipped tests and lets the run pass.
#   scripts/no_skipped_tests.sh JUNIT_REPORT (ctest --output-junit)
set -euo pipefail
report=$1
[ -s "$report" ] || { echo "no test report at $report" >&2; exit 1; }
skipped=$(grep -o '<testcase name="[^"]*"[^>]*status="notrun"' "$report" |
  sed 's/<testcase name="\([^"]*\)".*/\1/') || true
[ -z "$skipped" ] && exit 0
if [ "${CI:-}" = true ] || [ "${MORLEX_NO_SKIPS:-}" = 1 ]; then
  echo "these tests were skipped, which make test does not allow here:" >&2
  sed 's/^/  /' <<<"$skipped" >&2
  exit 1
fi
echo "warning: these tests were skipped on this machine:" >&2
sed 's/^/  /' <<<"$skipped" >&2
