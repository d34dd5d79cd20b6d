#!/usr/bin/env bash
# The browser page (tests/web/page.test.mjs, or $MORLEX_WEB_TEST of that
# folder) in Debian's chromium, headless:
# the page that `make web` built beside this build (BUILD-web/site, or
# $MORLEX_WEB_SITE), served from 127.0.0.1, against the headless host's
# tools of this build. What it needs missing, it exits with 77: skipped.
set -euo pipefail
binary_dir=$2
source_dir=$3
site=${MORLEX_WEB_SITE:-$binary_dir-web/site}

if [ ! -f "$site/index.html" ]; then
  echo "skipped: no page in $site (make web builds it)"
  exit 77
fi
for tool in node python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (make setup-test)"
    exit 77
  fi
done
if [ ! -d "$source_dir/tests/web/node_modules/puppeteer-core" ]; then
  echo "skipped: the tests' npm packages are not installed (make setup-test)"
  exit 77
fi
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  echo "skipped: no chromium on PATH and no \$CHROMIUM (make setup-test)"
  exit 77
fi

cd "$source_dir/tests/web"
exec node "${MORLEX_WEB_TEST:-page.test.mjs}" "$(realpath "$site")" \
  "$binary_dir/tests" "${1:+$(realpath "$1")}"
