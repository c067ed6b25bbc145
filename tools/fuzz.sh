#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time (seconds, default 20) on its seed corpus. A crash fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
jobs=${TAVORIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=$root/build-fuzz
if [ ! -f "$build"/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_FUZZ=ON >&2
fi
targets=(fuzz_keys fuzz_cli fuzz_term_input)
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >&2
for t in "${targets[@]}"; do
  corpus=$root/fuzz/corpus/${t#fuzz_}
  work=$build/corpus-${t#fuzz_}
  mkdir -p "$work"
  echo "fuzz: $t for ${seconds}s" >&2
  # New inputs go to the work corpus; the seeds in the repo stay as they are.
  # An input that runs for 10 s is a hang and fails like a crash.
  "$build"/fuzz/$t -max_total_time="$seconds" -timeout=10 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$build/$t-" "$work" "$corpus" 2>"$build/$t.log" || {
    tail -40 "$build/$t.log" >&2
    echo "fuzz: $t found a crash" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units' "$build/$t.log" | sed "s/^/fuzz: $t /" >&2
done
