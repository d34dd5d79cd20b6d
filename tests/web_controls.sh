#!/usr/bin/env bash
# The page's own controls (tests/web/controls.test.mjs): the pointer and the
# keys after the end, Tab, the canvas's role, the Fullscreen button beside
# the picture.
exec bash "$3/tests/web/run.sh" controls.test.mjs "$@"
