#!/usr/bin/env bash
# The page's load (tests/web/load.test.mjs): its progress line, its failures
# said in the page, the compressed copies that its server sends.
exec bash "$3/tests/web/run.sh" load.test.mjs "$@"
