#!/usr/bin/env bash
# Sets up, builds (Release, in build/ beside this script) and runs Tavorin with
# the options given, where the caller stands: relative paths and the window's
# shots and recordings land in the caller's directory. Standard output is the
# program's own; the build speaks on standard error, and only when it had
# something to build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/build-common.sh"
# ./run.sh --web [--port N]: the page for browsers, built and served.
if [ "${1:-}" = --web ]; then
  shift
  exec "$root"/tools/web.sh "$@"
fi
"$root"/tools/deps.sh build
configure "$release_dir" "${release_args[@]}"
build "$release_dir" tavorin
exec "$release_dir"/src/host/tavorin "$@"
