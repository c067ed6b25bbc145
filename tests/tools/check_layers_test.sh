#!/usr/bin/env bash
# The layer check on small trees made here: each breach fails it, the lines
# beside them that are no breach do not, and a missing tree fails too.
set -u
check=${1:?usage: check_layers_test.sh tools/check-layers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect pass|fail FILE LINE: a tree with that one line in that one file.
expect() {
  local want=$1 file=$2 line=$3 tree
  tree=$(mktemp -d "$work/tree-XXXXXX")
  mkdir -p "$tree"/src/{demo,ellipse,video,palette,console,runtime,platform}
  printf '%s\n' "$line" >"$tree/$file"
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "check_layers_test: $file with '$line': $got, wanted $want" >&2
    failures=$((failures + 1))
  fi
}

expect fail src/video/a.cpp '#include <SDL.h>'
expect fail src/platform/a.cpp '#include <thread>'
expect fail src/console/a.h '# include "host/session.h"'
expect fail src/runtime/a.cpp 'if (!platform::Config().hasFpu) return;'
expect fail src/demo/a.cpp 'const auto& c = Config ();'
expect fail src/palette/a.h 'struct X { platform::MachineConfig config; };'
expect pass src/platform/a.cpp 'switch (Config().adapter) {}'
expect pass src/ellipse/a.cpp 'void LoadConfig();'
expect pass src/runtime/a.cpp '#include <vector>'

# A tree that is not there is no clean tree.
if "$check" "$work/nothing" >/dev/null 2>&1; then
  echo "check_layers_test: a missing tree passed" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "check_layers_test: every case as wanted"
exit "$failures"
