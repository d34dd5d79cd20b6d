#!/usr/bin/env bash
# The browser page's figures (bench/web_page.mjs), then its load over a
# slow link (bench/web_slow_link.mjs), on the page that `make web` built
# beside this build, in headless chromium from 127.0.0.1.
set -euo pipefail
binary_dir=$2
source_dir=$3
site=${MORLEX_WEB_SITE:-$binary_dir-web/site}
if [ ! -f "$site/index.html" ]; then
  echo "skipped: no page in $site (make web builds it)"
  exit 0
fi
if [ ! -d "$source_dir/tests/web/node_modules/puppeteer-core" ]; then
  echo "skipped: the tests' npm packages are not installed (make setup-test)"
  exit 0
fi
node "$source_dir/bench/web_page.mjs" "$(realpath "$site")"
exec node "$source_dir/bench/web_slow_link.mjs" "$(realpath "$site")" "$source_dir"
