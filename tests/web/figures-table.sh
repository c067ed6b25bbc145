#!/usr/bin/env bash
# The CPU table of the page's README figures: each way of presenting alone
# (cost/index.html), then the page itself, each measured by figures.mjs over
# SECONDS (default 20) in headless chromium. Prints one line a row: what,
# the renderer's and the GPU process's share of a core, pictures a second.
# Shared machines are noisy: run it on a quiet one, and more than once.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-20}

row() {
  local what=$1
  shift
  local out renderer gpu shown
  out=$(node figures.mjs --seconds "$seconds" --cpu-only "$@" 2>&1) || { echo "$what | failed: $out"; return; }
  # The page's renderer is the busiest one; the others are idle frames.
  renderer=$(awk '/^renderer process/ { v = $4 + 0; if (v > m) m = v } END { printf "%.1f", m }' <<<"$out")
  gpu=$(awk '/^GPU process/ { printf "%.1f", $4 + 0 }' <<<"$out")
  shown=$(awk '/^presented:/ { print $2 }' <<<"$out")
  echo "$what | ${renderer:-0} | ${gpu:-0} | ${shown:-0}"
}

echo "what | renderer % | GPU % | pictures/s"
row "idle page" --case idle
row "70 Hz timer, nothing drawn" --case timer
row "empty requestAnimationFrame loop" --case raf
row "put 320 x 200, CSS-scaled, each refresh" --case put --size small
row "put 960 x 720 (device size), each refresh" --case put
row "put an eighth of 960 x 720, each refresh" --case put-rect
row "put 960 x 720 from a 70 Hz timer, no rAF" --case put-timer
row "put 960 x 720, desynchronized context" --case put-desync
row "WebGL texture 320 x 200, CSS-scaled" --case webgl --size small
row "WebGL texture 960 x 720" --case webgl
row "bitmaprenderer 960 x 720" --case bitmap
row "OffscreenCanvas in a worker, 960 x 720" --case worker
row "put 960 x 720, --headless=old" --case put --headless old
row "put 960 x 720, --headless=new" --case put --headless new
row "put 960 x 720, GPU enabled" --case put --gpu
row "page: program alone (nothing presented)" --without present
row "page: program and sharp drawing, not put" --without put
row "page: sharp, 960 x 720" 
row "page: crt, 960 x 720" --query '?look=crt'
row "page: sharp, 1280 x 960" --view 1280x1017
row "page: crt, 1280 x 960" --query '?look=crt' --view 1280x1017
row "page: sharp, 960 x 720 at 2 device pixels a CSS pixel" --view 960x780@2
row "page: ended, the cursor blinking" --query '?frames=10&fps=0' --when ended
