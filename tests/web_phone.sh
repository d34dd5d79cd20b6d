#!/usr/bin/env bash
# The page on a phone (tests/web/phone.test.mjs): touch emulation in
# Debian's chromium, headless, with what web_page.sh needs and checks.
MORLEX_WEB_TEST=phone.test.mjs exec bash "$(dirname "$0")/web_page.sh" "$@"
