#!/usr/bin/env bash
# The high scores in the browser's storage (tests/web/storage.test.mjs),
# run as the page's own tests are.
MORLEX_WEB_TEST=storage.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
