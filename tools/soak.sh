#!/usr/bin/env bash
# Soak run: FRAMES unpaced headless frames (default 1,000,000) with a space
# every 3,000 frames and an arrow key every 7,000. Reports the peak resident
# memory once every path has run (both styles, an arrow key, two shots: those
# of frames 7,001 and 7,002) and at the end (they must agree), and compares
# the last frame with a second run's. Exits non-zero when either differs.
# Not part of ./test.sh at full length (a minute or so).
# Usage: tools/soak.sh [FRAMES] [BUILD_DIR]    (BUILD_DIR default: build)
# SOAK_TOLERANCE_KB lets the peak differ that much (default 512): the kernel's
# counts of one moment differ by some pages between /proc and getrusage, and a
# leak of even one byte a frame shows as a megabyte over a million frames.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-1000000}
build=${2:-build}
binary=$build/src/host/tavorin
if [ ! -x "$binary" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target tavorin >&2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/tavorin

keys=""
for ((f = 3000; f <= frames; f += 3000)); do keys+="${keys:+,}$f:space"; done
arrows=(up right down left)
for ((f = 7000; f <= frames; f += 7000)); do keys+="${keys:+,}$f:${arrows[$(((f / 7000) % 4))]}"; done
[ -n "$keys" ] || keys="$frames:space"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT

hwm() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null || true; }

# The first figure is taken once the early shots are in place: by then the
# code of every path has been paged in and the PNG writer has run twice (the
# allocator moves its buffers to the heap after the first).
early=$((frames > 7001 ? 7001 : 1))

# One run in its own directory. Prints "START END" in kB.
run() {
  local dir=$work/$1
  mkdir -p "$dir"
  (cd "$dir" && exec "$binary" --headless --frames "$frames" --keys "$keys" --shot "$early:first.png" \
    --shot "$((early + 1)):second.png" --shot "$frames:last.png" --shot-scaled off --bench >/dev/null 2>bench.txt) &
  local pid=$! start="" end now
  while kill -0 "$pid" 2>/dev/null && [ -z "$start" ]; do
    now=$(hwm "$pid")
    [ -n "$now" ] && [ -f "$dir/second.png" ] && start=$now
    sleep 0.02
  done
  wait "$pid" || {
    echo "soak: run $1 failed: $(cat "$dir/bench.txt")" >&2
    exit 1
  }
  echo "soak: run $1: $(sed 's/^tavorin: bench: //' "$dir/bench.txt")" >&2
  # The end: the peak of the whole run, the last shot's writing included, as
  # the program itself reads it (getrusage) after its last frame.
  end=$(sed -n 's/.*peak resident memory .* (\([0-9]*\) kB).*/\1/p' "$dir/bench.txt")
  echo "${start:-?} ${end:-?}"
}

read -r startA endA < <(run a)
read -r startB endB < <(run b)
status=0
for r in "a $startA $endA" "b $startB $endB"; do
  set -- $r
  echo "soak: run $1: peak resident memory after frame $((early + 1)): $2 kB, at the end: $3 kB" >&2
  tolerance=${SOAK_TOLERANCE_KB:-512}
  if [ "$2" = "?" ] || [ "$3" = "?" ]; then
    echo "soak: run $1 ended before its memory could be sampled" >&2
  elif [ $(($3 - $2)) -gt "$tolerance" ]; then
    echo "soak: run $1: the peak grew by $(($3 - $2)) kB (more than $tolerance kB)" >&2
    status=1
  elif [ "$2" != "$3" ]; then
    echo "soak: run $1: the figures differ by $(($3 - $2)) kB, within the $tolerance kB they wander" >&2
  fi
done
if cmp -s "$work/a/last.png" "$work/b/last.png"; then
  echo "soak: frame $frames is the same in both runs" >&2
else
  echo "soak: frame $frames differs between the runs" >&2
  status=1
fi
exit "$status"
