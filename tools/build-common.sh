# What run.sh and test.sh share, sourced by both: where the checkout is, the
# one configuration of build/, and a build that is silent when it has nothing
# to do. Everything is by absolute path: the caller's directory stays theirs.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TAVORIN_JOBS:-$(nproc 2>/dev/null || echo 2)}  # TAVORIN_JOBS on a shared machine

# build/ is run.sh's and test.sh's alike, configured the same by both so that
# neither reconfigures what the other built: Release, warnings as errors (the
# code has none on the compilers we build with, and CI keeps it so).
release_dir=$root/build
release_args=(-DCMAKE_BUILD_TYPE=Release -DTAVORIN_WERROR=ON)

# configure DIR -DNAME=VALUE...: configures DIR unless its cache already holds
# every one of these values.
configure() {
  local dir=$1 arg name value
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    local same=1
    for arg in "$@"; do
      name=${arg#-D}
      value=${name#*=}
      name=${name%%=*}
      [ "$(sed -n "s/^$name:[A-Z]*=//p" "$dir/CMakeCache.txt")" = "$value" ] || same=0
    done
    [ "$same" = 1 ] && return 0
  fi
  cmake -S "$root" -B "$dir" "$@" >&2
}

# build DIR [TARGET...]: builds (every target when none is named). The build's
# lines go to standard error, and only once it has done something: a build
# with nothing to do prints nothing, one that fails shows why.
build() {
  local dir=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$dir" -j"$jobs" "${targets[@]}" 2>&1 | awk '
    shown { print; fflush(); next }
    /^\[ *[0-9]+%\] Built target / { held = held $0 "\n"; next }
    { shown = 1; printf "%s", held; print; fflush() }' >&2
}
