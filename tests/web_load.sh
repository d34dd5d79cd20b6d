#!/usr/bin/env bash
# The page's load (tests/web/load.test.mjs): its progress line, its failures
# said in the page, the compressed copies that its server sends.
MORLEX_WEB_TEST=load.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
