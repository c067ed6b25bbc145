#!/usr/bin/env bash
# What an installation gives, checked from a build directory (run by ctest):
#   manpage BUILD      the generated manual page renders without a warning (groff -ww:
#                      every warning, "all" leaves out undefined macros)
#   desktop SOURCE     the desktop entry validates
#   install BUILD yes|no   an install into a fresh prefix holds the binary, the
#                      manual page and, with the window (yes), the desktop
#                      entry and the icons
# Exit 77 (skipped) when the checking tool is not installed.
set -euo pipefail
mode=$1
case $mode in
  manpage)
    page=$2/data/tavorin.6
    command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
    [ -s "$page" ] || { echo "no manual page at $page"; exit 1; }
    warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
    if command -v man >/dev/null; then
      warnings+=$(man --warnings -l "$page" 2>&1 >/dev/null)
    fi
    if [ -n "$warnings" ]; then
      echo "$warnings"
      exit 1
    fi
    # The page is what the binary says now, so --help and it agree.
    diff <("$2"/src/host/tavorin --manpage) "$page"
    ;;
  desktop)
    command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
    out=$(desktop-file-validate "$2"/data/io.github.tavorin.tavorin.desktop 2>&1)
    if [ -n "$out" ]; then
      echo "$out"
      exit 1
    fi
    grep -qx 'Exec=tavorin --frontend window' "$2"/data/io.github.tavorin.tavorin.desktop
    ;;
  install)
    build=$2
    window=$3
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    cmake --install "$build" --prefix "$prefix" >/dev/null
    want=(bin/tavorin share/man/man6/tavorin.6)
    if [ "$window" = yes ]; then
      want+=(share/applications/io.github.tavorin.tavorin.desktop share/icons/hicolor/64x64/apps/tavorin.png
        share/icons/hicolor/128x128/apps/tavorin.png)
    fi
    status=0
    for f in "${want[@]}"; do
      if [ ! -s "$prefix/$f" ]; then
        echo "missing after install: $f"
        status=1
      fi
    done
    [ $status -eq 0 ] || exit 1
    [ -x "$prefix/bin/tavorin" ] || { echo "bin/tavorin is not executable"; exit 1; }
    "$prefix"/bin/tavorin --version | grep -qx 'tavorin [0-9]*\.[0-9]*\.[0-9]*'
    if [ "$window" = yes ]; then
      # An icon is a PNG of its folder's size: the IHDR width and height.
      for size in 64 128; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tavorin.png
        header=$(od -An -tx1 -j0 -N24 "$icon" | tr -d ' \n')
        hex=$(printf '%08x%08x' "$size" "$size")
        if [ "${header:0:16}" != 89504e470d0a1a0a ] || [ "${header:32:16}" != "$hex" ]; then
          echo "$icon is not a ${size}x${size} PNG"
          exit 1
        fi
      done
    fi
    ;;
  *)
    echo "usage: $0 manpage BUILD | desktop SOURCE | install BUILD yes|no" >&2
    exit 2
    ;;
esac
