#!/usr/bin/env bash
# The seam, checked by a machine: no SDL, POSIX, thread or Emscripten header in
# the program folders or in the machine; no host header anywhere outside src/host.
set -u
root=${1:-.}
dirs=("$root"/src/{demo,ellipse,video,palette,console,runtime,platform})
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL|unistd\.h|pthread\.h|thread>|sys/|termios\.h|signal\.h|fcntl\.h|poll\.h|dlfcn\.h|host/|png\.h|gif_lib\.h|sixel\.h|CLI/|emscripten)'
if grep -rnE "$pattern" "${dirs[@]}"; then
  echo "check-layers: a host header is included above the host layer" >&2
  exit 1
fi
echo "check-layers: clean"
