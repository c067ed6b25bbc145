#!/usr/bin/env bash
# What an installation gives, checked from a build directory (run by ctest):
#   manpage BUILD      the generated manual page renders without a warning (groff -ww:
#                      every warning, "all" leaves out undefined macros)
#   desktop SOURCE     the desktop entry validates
#   install BUILD yes|no   an install into a fresh prefix holds the binary, the
#                      manual page and, with the window (yes), the desktop
#                      entry and the icons
#   anywhere BUILD     installed into a fresh prefix (not the configured one)
#                      and moved from there, the binary still runs headless,
#                      opens its window (Xvfb) and draws in a terminal (tmux),
#                      each the build has, and each exits 0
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
  anywhere)
    build=$2
    has() { grep -qx "$1:BOOL=ON" "$build/CMakeCache.txt"; }
    window=no terminal=no
    if has TAVORIN_WINDOW; then
      if command -v Xvfb >/dev/null; then window=yes; else echo "Xvfb is not installed: no window run"; fi
    fi
    if has TAVORIN_TERMINAL; then
      if command -v tmux >/dev/null; then terminal=yes; else echo "tmux is not installed: no terminal run"; fi
    fi
    work=$(mktemp -d)
    xvfb=
    socket=tavorin-install-$$
    cleanup() {
      if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
      if [ "$terminal" = yes ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi
      rm -rf "$work"
    }
    trap cleanup EXIT
    configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
    cmake --install "$build" --prefix "$work/first" >/dev/null
    # Moved after the install: nothing may point back at where it was put, nor
    # at the build tree or the configured prefix.
    mv "$work/first" "$work/moved"
    bin=$work/moved/bin/tavorin
    echo "configured prefix $configured; installed into $work/first, run from $work/moved"
    mkdir "$work/run"
    cd "$work/run"
    status=0
    if ! timeout 60 "$bin" --headless --frames 5 >/dev/null 2>headless.err; then
      echo "headless run failed:"
      cat headless.err
      status=1
    fi
    if [ "$window" = yes ]; then
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
      xvfb=$!
      for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
      done
      display=:$(head -n1 "$work/display")
      # --bench names the window once it is open.
      code=0
      env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" \
        timeout 60 "$bin" --frontend window --frames 5 --fps 35 --no-sound --bench >/dev/null 2>window.err ||
        code=$?
      if [ "$code" -ne 0 ] || ! grep -q '^tavorin: window: ' window.err; then
        echo "window run on $display: exit $code"
        cat window.err
        status=1
      fi
    fi
    if [ "$terminal" = yes ]; then
      tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 \
        "sh -c '\"$bin\" --frontend terminal --frames 5 --fps 35 --no-sound --bench 2>terminal.err; \
         echo \$? >terminal.exit'"
      for _ in $(seq 600); do
        [ -s terminal.exit ] && break
        sleep 0.1
      done
      code=$(cat terminal.exit 2>/dev/null || echo "none (still running)")
      if [ "$code" != 0 ] || ! grep -q '^tavorin: terminal: ' terminal.err; then
        echo "terminal run in tmux: exit $code"
        cat terminal.err 2>/dev/null
        tmux -L "$socket" capture-pane -p 2>/dev/null
        status=1
      fi
    fi
    if [ "$window" = no ] && [ "$terminal" = no ] && [ $status -eq 0 ]; then
      exit 77
    fi
    exit $status
    ;;
  *)
    echo "usage: $0 manpage BUILD | desktop SOURCE | install BUILD yes|no | anywhere BUILD" >&2
    exit 2
    ;;
esac
