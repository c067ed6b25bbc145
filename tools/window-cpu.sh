#!/usr/bin/env bash
# The window's CPU while it animates, paced: the process (all its threads)
# under a private Xvfb of 1600 x 1200, where the default window is 1280 x 960,
# with SDL's dummy audio driver. After 5 s (the title pause and the first
# frames) utime + stime are read from /proc/PID/stat, again SECONDS later, and
# the share of one core in between is printed with the load average, once a
# run; the median of the runs last. The machine's other loads only add to the
# figure: on a shared machine take the median of several runs.
# Usage: tools/window-cpu.sh [RUNS] [SECONDS] [BUILD_DIR] [-- tavorin options]
# e.g.   tools/window-cpu.sh 5 20 build -- --look crt
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seconds=${2:-20}
build=${3:-build}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
binary=$build/src/host/tavorin
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window-cpu.sh: $tool is not installed" >&2; exit 77; }
done
tck=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
results=()
for ((run = 1; run <= runs; run++)); do
  exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xpid <&3
  read -r -t 15 number <&3
  DISPLAY=:$number SDL_AUDIODRIVER=dummy "$binary" --frontend window "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 5
  a=$(ticks "$pid")
  sleep "$seconds"
  b=$(ticks "$pid")
  load=$(cut -d' ' -f1 /proc/loadavg)
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
  exec 3<&-
  share=$(awk -v a="$a" -v b="$b" -v t="$tck" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) * 100 / (t * s) }')
  results+=("$share")
  echo "run $run: $share % of a core over $seconds s (load average $load)"
done
printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median: %s %% of a core\n", v[int((NR + 1) / 2)] }'
