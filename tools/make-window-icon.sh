#!/usr/bin/env bash
# Writes the window's built-in icon, src/host/window/window_icon_rgba.inc,
# from data/icons/tavorin-64.png (made by tools/make-pictures.sh): the 64 × 64
# pixels as R, G, B, A bytes, row by row, for a C++ array. The file is
# committed, so the build needs no image tools; run this after the icon
# changes (the window's Xvfb test compares the window's icon with the PNG).
# Needs ImageMagick (convert).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
png=$root/data/icons/tavorin-64.png
out=$root/src/host/window/window_icon_rgba.inc

command -v convert >/dev/null || { echo "make-window-icon: ImageMagick (convert) is not installed" >&2; exit 1; }
size=$(identify -format '%wx%h' "$png")
[ "$size" = 64x64 ] || { echo "make-window-icon: $png is $size, not 64x64" >&2; exit 1; }

generate() {
  echo "// Made from data/icons/tavorin-64.png by tools/make-window-icon.sh; do not edit."
  echo "// 64 x 64 pixels, each R, G, B, A, row by row from the top."
  convert "$png" -depth 8 rgba:- | od -An -v -tx1 -w16 | sed 's/ \([0-9a-f][0-9a-f]\)/0x\1, /g; s/, $/,/; s/^/    /'
}

generate >"$out.tmp"
mv "$out.tmp" "$out"
