#!/usr/bin/env bash
# Sets up, builds (Release, in build/) and runs Tavorin with the options given.
# Everything but the program's own output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [--port N]: the page for browsers, built and served.
if [ "${1:-}" = --web ]; then
  shift
  exec tools/web.sh "$@"
fi
tools/deps.sh build
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build build -j"$jobs" --target tavorin >&2
exec build/src/host/tavorin "$@"
