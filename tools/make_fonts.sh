#!/bin/bash
# Regenerates the display adapter's fonts from the console fonts of
# console-setup-linux (public domain): bash tools/make_fonts.sh <build dir>
set -euo pipefail
build=${1:-build}
src=$(cd "$(dirname "$0")/.." && pwd)
fonts=/usr/share/consolefonts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in Uni2-VGA16 FullGreek-VGA16 Uni2-VGA8 FullGreek-VGA8; do
  gzip -dc "$fonts/$name.psf.gz" >"$work/$name.psf"
done
cmake --build "$build" --target convert_psf_font >/dev/null
tool="$build/tools/convert_psf_font"
"$tool" kTextFont8x16 16 "$work/FullGreek-VGA16.psf" "$work/Uni2-VGA16.psf" \
  >"$src/src/platform/devices/font_8x16.cpp"
# FullGreek comes first: it has the true double-line box drawing that
# Uni2 approximates with single lines.
# The 8 x 8 fonts lack a few rarely used symbols; those come from the
# 16-row font with its rows merged in pairs.
"$tool" kGraphicsFont8x8 8 "$work/FullGreek-VGA8.psf" "$work/Uni2-VGA8.psf" \
  "$work/FullGreek-VGA16.psf" "$work/Uni2-VGA16.psf" \
  >"$src/src/platform/devices/font_8x8.cpp"
