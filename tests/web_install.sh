#!/usr/bin/env bash
# The page as an installed app (tests/web/install.test.mjs): its manifest,
# a visit without a network, a rebuild taken up whole.
MORLEX_WEB_TEST=install.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
