#!/usr/bin/env bash
# Recordings of the page (tests/web/recordings.test.mjs): saved, replayed
# by the desktop game, played in the page; run as the page's own tests are.
MORLEX_WEB_TEST=recordings.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
