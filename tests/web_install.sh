#!/usr/bin/env bash
# The page as an installed app (tests/web/install.test.mjs): its manifest,
# a visit without a network, a rebuild taken up whole.
exec bash "$3/tests/web/run.sh" install.test.mjs "$@"
