#!/usr/bin/env bash
# The window's CPU while it animates, paced: the process (all its threads)
# under a private Xvfb of 1600 x 1200, where the default window is 1280 x 960,
# with SDL's dummy audio driver. After 5 s (the title pause and the first
# frames) utime + stime are read from /proc/PID/stat, again SECONDS later, and
# the share of one core in between is printed with the load average and each
# busy thread's share ("main" is the window's, the others by their names),
# once a run; the median of the runs last. The machine's other loads only add
# to the figure: on a shared machine take the median of several runs.
# With --floor the program measured is bench/floor/window_floor instead, a
# bare SDL program presenting a window surface (its options after --).
# Usage: tools/window-cpu.sh [RUNS] [SECONDS] [BUILD_DIR] [--floor] [-- options]
# e.g.   tools/window-cpu.sh 5 20 build -- --look crt
#        tools/window-cpu.sh 5 20 build --floor -- --draw whole
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seconds=${2:-20}
build=${3:-build}
shift $(($# < 3 ? $# : 3))
command=("$build/src/host/tavorin" --frontend window)
if [ "${1:-}" = "--floor" ]; then
  command=("$build/bench/window_floor")
  shift
fi
[ "${1:-}" = "--" ] && shift
[ -x "${command[0]}" ] || { echo "window-cpu.sh: ${command[0]} is not built" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window-cpu.sh: $tool is not installed" >&2; exit 77; }
done
tck=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# One line a thread: id, name (main for the process's first), ticks.
threads() {
  local task
  for task in /proc/"$1"/task/*; do
    local id=${task##*/} name
    name=$(tr -c '[:alnum:]_$:.\n-' _ <"$task/comm")
    [ "$id" = "$1" ] && name=main
    echo "$id $name $(awk '{print $14 + $15}' "$task/stat" 2>/dev/null || echo 0)"
  done
}
results=()
for ((run = 1; run <= runs; run++)); do
  exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xpid <&3
  read -r -t 15 number <&3
  DISPLAY=:$number SDL_AUDIODRIVER=dummy "${command[@]}" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 5
  a=$(ticks "$pid")
  before=$(threads "$pid")
  sleep "$seconds"
  b=$(ticks "$pid")
  after=$(threads "$pid")
  load=$(cut -d' ' -f1 /proc/loadavg)
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
  exec 3<&-
  share=$(awk -v a="$a" -v b="$b" -v t="$tck" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) * 100 / (t * s) }')
  each=$(awk -v t="$tck" -v s="$seconds" '
    NR == FNR { was[$1] = $3; next }
    { d = $3 - was[$1]; if (d > 0) printf "%s%s %.2f", sep, $2, d * 100 / (t * s); if (d > 0) sep = ", " }' \
    <(echo "$before") <(echo "$after"))
  results+=("$share")
  echo "run $run: $share % of a core over $seconds s (load average $load; ${each:-no thread busy})"
done
printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median: %s %% of a core\n", v[int((NR + 1) / 2)] }'
