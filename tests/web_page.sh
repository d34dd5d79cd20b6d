#!/usr/bin/env bash
# The browser page's play (tests/web/page.test.mjs): every picture as the
# headless host draws it.
exec bash "$3/tests/web/run.sh" page.test.mjs "$@"
