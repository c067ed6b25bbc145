#!/usr/bin/env bash
# Makes the README's pictures and the icons with the program itself, in one
# headless run on the virtual clock (so they come out the same every time):
#   docs/title.png                       the title screen as the pause ends (RGB, 720 x 400)
#   docs/style-a.png, docs/style-b.png   a frame of each drawing style (indexed, 320 x 200)
#   docs/demo.gif                        the first 150 frames, the style switched at frame 75
#   data/icons/tavorin-64.png, -128.png  a 4:3 square of the style B frame, scaled (ImageMagick)
# Builds build/ first when the binary is missing. Usage: tools/make-pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
binary=$build/src/host/tavorin
if [ ! -x "$binary" ]; then
  tools/deps.sh build
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target tavorin >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The style switches from the frame after its key; both shots are well into a style.
"$binary" --headless --frames 150 --keys 75:space --shot 0:"$work"/title.png --shot 70:"$work"/style-a.png \
  --shot 150:"$work"/style-b.png --shot-scaled off --record "$work"/demo.gif --no-sound >/dev/null

mkdir -p docs data/icons
cp "$work"/title.png "$work"/style-a.png "$work"/style-b.png "$work"/demo.gif docs/

# The icon: 240 x 200 pixels are a square on the 4:3 screen.
if command -v convert >/dev/null 2>&1; then
  for size in 64 128; do
    convert "$work"/style-b.png -crop 240x200+40+0 +repage -resize "${size}x${size}!" -strip \
      PNG32:data/icons/tavorin-"$size".png
  done
else
  echo "make-pictures: ImageMagick's convert is missing (tools/deps.sh test installs it); icons kept" >&2
fi
ls -l docs/title.png docs/style-a.png docs/style-b.png docs/demo.gif data/icons/tavorin-*.png >&2
