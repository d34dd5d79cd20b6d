#!/usr/bin/env bash
# The page's own controls (tests/web/controls.test.mjs): the pointer and the
# keys after the end, Tab, the canvas's role, the Fullscreen button beside
# the picture.
MORLEX_WEB_TEST=controls.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
