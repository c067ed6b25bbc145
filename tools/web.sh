#!/usr/bin/env bash
# Builds the browser page (Emscripten) into build-web/page/ and serves it on
# 127.0.0.1 with a small static server, printing its address.
# Usage: tools/web.sh [--port N] [--build-only]. Messages go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8086
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [ $# -ge 2 ] || { echo "tools/web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift 2
      ;;
    --port=*)
      port=${1#--port=}
      shift
      ;;
    --build-only)
      serve=0
      shift
      ;;
    *)
      echo "tools/web.sh: unknown argument '$1' (--port N, --build-only)" >&2
      exit 2
      ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "tools/web.sh: --port: '$port' is not a port from 1 to 65535" >&2
  exit 2
fi

tools/deps.sh web
jobs=${TAVORIN_JOBS:-$(nproc 2>/dev/null || echo 2)}  # TAVORIN_JOBS on a shared machine
# Debian's Emscripten finds its JavaScript tools (acorn) only there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTAVORIN_WEB=ON -DTAVORIN_WERROR=ON >&2
fi
cmake --build build-web -j"$jobs" >&2
[ "$serve" -eq 1 ] || exit 0

echo "http://127.0.0.1:$port/"
echo "tavorin: serving build-web/page on 127.0.0.1 only (Ctrl+C stops)" >&2
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page >&2
