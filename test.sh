#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, then bounded fuzzing;
# the browser page after the Release build (TAVORIN_SKIP_WEB=1 leaves it out).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVORIN_WERROR=ON >&2
fi
cmake --build build -j"$jobs" >&2
ctest --test-dir build --output-on-failure -j"$jobs"

# The browser page: its Emscripten build, then its tests in Debian's chromium,
# which compare its frames with the native binary's built above.
if [ "${TAVORIN_SKIP_WEB:-0}" != 1 ]; then
  tools/deps.sh web-test
  tools/web.sh --build-only
  (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund >&2 &&
    TAVORIN_BINARY="$PWD/../../build/src/host/tavorin" node --test page.test.mjs)
fi

if [ "${TAVORIN_SKIP_SANITIZERS:-0}" != 1 ]; then
  if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_SANITIZE=ON -DTAVORIN_WERROR=ON \
      -DTAVORIN_BENCH=OFF >&2
  fi
  cmake --build build-asan -j"$jobs" >&2
  # Reports go to files, so that one from a child process (the binary an
  # end-to-end test runs) fails this script even where the test looks only at
  # the outcome. Leaks are reported too (LeakSanitizer, at every exit).
  reports=$PWD/build-asan/sanitizer-reports
  rm -rf "$reports"
  mkdir -p "$reports"
  status=0
  # The window's Xvfb captures wait for a picture that a sanitized window on a
  # software-GL X server draws too late on a loaded machine; the Release run
  # above has them, the window's own code runs here under the dummy driver.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:log_path=$reports/asan \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE slow -E '^WindowXvfb[.]' || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do
      echo "== $f" >&2
      cat "$f" >&2
    done
    echo "test.sh: the sanitizers reported (files in $reports)" >&2
    status=1
  fi
  [ "$status" -eq 0 ] || exit "$status"
fi

if [ "${TAVORIN_SKIP_FUZZ:-0}" != 1 ] && [ -x tools/fuzz.sh ]; then
  tools/fuzz.sh 20
fi
