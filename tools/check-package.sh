#!/usr/bin/env bash
# What the packaging gives, checked from a build directory (run by ctest):
#   metainfo BUILD ID       the AppStream metainfo validates, alone and installed
#                           beside its desktop entry and icons (appstreamcli
#                           validate-tree, which matches them up)
#   deb BUILD BINARY ID yes|no
#                           `cpack -G DEB` makes tavorin_VERSION_ARCH.deb in the
#                           games section with computed Depends and the files of
#                           an install (with the window's, yes, or not); lintian
#                           finds no error in it; unpacked with dpkg-deb into a
#                           temporary root, its binary runs from there
# Nothing is installed on the machine. Exit 77 (skipped) when a tool is missing.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
  done
}
fail() {
  echo "$*"
  exit 1
}

case $mode in
  metainfo)
    id=$3
    need appstreamcli
    appstreamcli validate --no-net --strict "$build/data/$id.metainfo.xml"
    cmake --install "$build" --prefix "$work/usr" >/dev/null
    appstreamcli validate-tree --no-net --strict "$work"
    ;;
  deb)
    binary=$3
    id=$4
    window=$5
    need cpack dpkg-deb dpkg-shlibdeps file
    version=$("$binary" --version | sed -n '1s/^tavorin //p')
    arch=$(dpkg --print-architecture)
    if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
      cat "$work/cpack.log"
      fail "cpack failed"
    fi
    deb=$work/out/tavorin_${version}_${arch}.deb
    [ -f "$deb" ] || fail "no tavorin_${version}_${arch}.deb; cpack made: $(ls "$work/out")"

    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == *libc6* ]] || fail "Depends was not computed: '$depends'"

    dpkg-deb -x "$deb" "$work/root"
    want=(usr/games/tavorin usr/share/man/man6/tavorin.6.gz usr/share/doc/tavorin/copyright
      usr/share/doc/tavorin/changelog.gz usr/share/bash-completion/completions/tavorin
      usr/share/zsh/vendor-completions/_tavorin usr/share/fish/vendor_completions.d/tavorin.fish)
    if [ "$window" = yes ]; then
      want+=(usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
        usr/share/icons/hicolor/64x64/apps/tavorin.png usr/share/icons/hicolor/128x128/apps/tavorin.png)
    fi
    for f in "${want[@]}"; do
      [ -s "$work/root/$f" ] || fail "not in the package: $f"
    done
    [ ! -e "$work/root/usr/bin/tavorin" ] || fail "the binary is in usr/bin as well as usr/games"
    copyright=$work/root/usr/share/doc/tavorin/copyright
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not in the machine-readable format"
    for licence in GPL-3+ CC-BY-SA-4.0; do
      grep -qx "License: $licence" "$copyright" || fail "the copyright file has no $licence paragraph"
    done

    # The packaged binary, from the unpacked root.
    got=$("$work/root/usr/games/tavorin" --version | head -1)
    [ "$got" = "tavorin $version" ] || fail "--version of the packaged binary: '$got'"
    mkdir "$work/run"
    (cd "$work/run" && "$work/root/usr/games/tavorin" --headless --frames 5 --shot 5:five.png --shot-scaled off \
      >stdout.txt 2>stderr.txt) || fail "a headless run of the packaged binary failed: $(cat "$work/run/stderr.txt")"
    [ "$(head -c 4 "$work/run/five.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
      fail "the headless run wrote no PNG shot"

    if command -v lintian >/dev/null; then
      # Tags of every level are shown; errors fail.
      status=0
      tags=$(lintian --fail-on error --display-info --display-experimental --pedantic "$deb" 2>&1) || status=$?
      grep -v '^running with root privileges' <<<"$tags" || true
      [ $status -eq 0 ] || fail "lintian reports errors"
    else
      echo "lintian is not installed: the package is not linted"
    fi
    ;;
  *)
    echo "usage: $0 metainfo BUILD ID | deb BUILD BINARY ID yes|no" >&2
    exit 2
    ;;
esac
