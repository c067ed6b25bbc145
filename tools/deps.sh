#!/usr/bin/env bash
# Installs the Debian packages Tavorin needs, only those that are missing.
# Usage: tools/deps.sh build|test|web|web-test (web: the page's build and
# server; web-test: and its browser tests). Messages go to standard error.
set -euo pipefail

build_pkgs=(cmake make g++ pkg-config libsdl2-dev libgif-dev libpng-dev libcli11-dev libsixel-dev
  libgtest-dev libgmock-dev libbenchmark-dev)
test_pkgs=(xvfb xdotool x11-apps x11-utils tmux sox ffmpeg clang libclang-rt-14-dev clang-format desktop-file-utils
  groff-base man-db imagemagick appstream bash-completion zsh fish dpkg-dev file lintian)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  want+=("${test_pkgs[@]}")
fi
if [ "${1:-build}" = web ] || [ "${1:-build}" = web-test ]; then
  want=(cmake make python3 libcli11-dev emscripten)
  [ "$1" = web ] || want+=(chromium)
  # Node and npm from Debian unless some other package brought them.
  command -v node >/dev/null 2>&1 || want+=(nodejs)
  [ "$1" = web ] || command -v npm >/dev/null 2>&1 || want+=(npm)
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "tavorin: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "tavorin: these Debian packages are missing: ${missing[*]}" >&2
  echo "tavorin: install them as root (apt-get install ${missing[*]}), or run this script as root." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update >&2 || ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >&2; then
  echo "tavorin: could not install ${missing[*]} with apt-get." >&2
  exit 1
fi
