#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time (seconds, default 20) on its seed corpus. A crash fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_FUZZ=ON \
    -DTAVORIN_TESTS=OFF -DTAVORIN_BENCH=OFF -DTAVORIN_WINDOW=OFF -DTAVORIN_TERMINAL=OFF >&2
fi
targets=(fuzz_keys fuzz_cli)
[ -f src/host/terminal/input_decoder.cpp ] && targets+=(fuzz_term_input)
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}" >&2
for t in "${targets[@]}"; do
  corpus=fuzz/corpus/${t#fuzz_}
  work=build-fuzz/corpus-${t#fuzz_}
  mkdir -p "$work"
  echo "fuzz: $t for ${seconds}s" >&2
  # New inputs go to the work corpus; the seeds in the repo stay as they are.
  # An input that runs for 10 s is a hang and fails like a crash.
  build-fuzz/fuzz/$t -max_total_time="$seconds" -timeout=10 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/"$t"- "$work" "$corpus" 2> build-fuzz/"$t".log || {
    tail -40 build-fuzz/"$t".log >&2
    echo "fuzz: $t found a crash" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units' build-fuzz/"$t".log | sed "s/^/fuzz: $t /" >&2
done
