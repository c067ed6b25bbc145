#!/usr/bin/env bash
# The seam, checked by a machine: no SDL, POSIX, thread or Emscripten header in the program
# folders or in the machine; no host header anywhere outside src/host; and the
# program learns of its PC through the BIOS and DOS, never from the machine's
# configuration.
set -u
root=${1:-.}
program=("$root"/src/{demo,ellipse,video,palette,console,runtime})
status=0

# A missing folder or an unreadable file is a failure, not a clean tree.
breach() {
  local what=$1
  shift
  grep -rnE "$@"
  case $? in
    0)
      echo "check-layers: $what" >&2
      status=1
      ;;
    1) ;;
    *)
      echo "check-layers: could not read the tree under $root" >&2
      status=2
      ;;
  esac
}

breach "a host header is included above the host layer" \
  '#[[:space:]]*include[[:space:]]*[<"](SDL|unistd\.h|pthread\.h|thread>|sys/|termios\.h|signal\.h|fcntl\.h|poll\.h|dlfcn\.h|host/|png\.h|gif_lib\.h|sixel\.h|CLI/|emscripten)' \
  "${program[@]}" "$root"/src/platform
breach "the program reads the machine's configuration" \
  '\bMachineConfig\b|\bConfig[[:space:]]*\(' "${program[@]}"
[ "$status" -eq 0 ] && echo "check-layers: clean"
exit "$status"
