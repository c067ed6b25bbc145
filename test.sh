#!/usr/bin/env bash
# Sets up, builds and runs every test, stage by stage:
#   format   clang-format finds nothing to change in the C++ sources
#   release  the Release build (warnings as errors) and the whole suite
#   web      the browser page's Emscripten build and its tests in chromium
#   asan     the suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     the tests that run threads under ThreadSanitizer
#   fuzz     bounded fuzzing
# ./test.sh runs them all in this order, ./test.sh STAGE... only those named.
# TAVORIN_SKIP_SANITIZERS=1 leaves out asan and tsan, TAVORIN_SKIP_FUZZ=1 fuzz,
# TAVORIN_SKIP_WEB=1 web;
# TAVORIN_JOBS sets the parallel jobs of builds and tests (default: the cores).
# Exits non-zero at the first stage that fails; each stage's time (and the CPU
# time of its processes) is reported at the end. The caller's directory is left
# alone.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/build-common.sh"

stages=(format release web asan tsan fuzz)

stage_format() {
  command -v clang-format >/dev/null || {
    echo "test.sh: clang-format is not installed" >&2
    return 1
  }
  local files=()
  mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h' 2>/dev/null | sed "s|^|$root/|")
  [ ${#files[@]} -gt 0 ] || mapfile -t files < <(find "$root"/{src,tests,bench,fuzz} -name '*.cpp' -o -name '*.h')
  clang-format --dry-run -Werror "${files[@]}"
}

stage_release() {
  configure "$release_dir" "${release_args[@]}"
  build "$release_dir"
  ctest --test-dir "$release_dir" --output-on-failure -j"$jobs"
}

# sanitized_ctest DIR CTEST-ARGS...: runs ctest in DIR, the sanitizers'
# options naming DIR/sanitizer-reports as their log_path, and fails on any
# file there: a report from a child process (the binary an end-to-end test
# runs) fails the stage even where the test looks only at the outcome.
# The browser page: its Emscripten build, then its tests in Debian's chromium,
# which compare its frames with the native binary's built by the release stage.
stage_web() {
  "$root"/tools/deps.sh web-test
  "$root"/tools/web.sh --build-only
  (cd "$root"/tests/web && npm ci --ignore-scripts --no-audit --no-fund >&2 &&
    TAVORIN_BINARY="$release_dir/src/host/tavorin" node --test page.test.mjs)
}

sanitized_ctest() {
  local dir=$1 status=0 f
  shift
  local reports=$dir/sanitizer-reports
  rm -rf "$reports"
  mkdir -p "$reports"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do
      echo "== $f" >&2
      cat "$f" >&2
    done
    echo "test.sh: the sanitizers reported (files in $reports)" >&2
    status=1
  fi
  return "$status"
}

stage_asan() {
  local dir=$root/build-asan
  local reports=$dir/sanitizer-reports
  configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_SANITIZE=ON -DTAVORIN_WERROR=ON -DTAVORIN_BENCH=OFF
  build "$dir"
  # Leaks are reported too (LeakSanitizer, at every exit). The window's Xvfb
  # captures wait for a picture that a sanitized window on a software-GL X
  # server draws too late on a loaded machine; the Release run has them, the
  # window's own code runs here under the dummy driver.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:log_path=$reports/asan \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan \
    sanitized_ctest "$dir" -LE slow -E '^WindowXvfb[.]'
}

stage_tsan() {
  local dir=$root/build-tsan
  local reports=$dir/sanitizer-reports
  configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_TSAN=ON -DTAVORIN_WERROR=ON -DTAVORIN_BENCH=OFF
  # Only what runs threads: the host's tests (the recorders and the GIF
  # encoder threads), the window's and the terminal's, and the binary that the
  # end-to-end tests run (the signal watcher, the frontends' threads).
  build "$dir" tavorin test_host test_e2e test_window test_terminal
  # The Xvfb captures stay in the Release run, as under ASan: beside the other
  # tests a sanitized window draws too late for them. The window's threads run
  # here all the same, in the end-to-end runs under the dummy driver.
  TSAN_OPTIONS=second_deadlock_stack=1:log_path=$reports/tsan \
    sanitized_ctest "$dir" -L threads -E '^WindowXvfb[.]'
}

stage_fuzz() { "$root"/tools/fuzz.sh 20; }

# cpu := the CPU seconds used so far by the processes this script waited
# for. `times` runs in this shell: in a subshell it would see only its own.
children_cpu() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%.0f", total
  }' "$times_file")
}

selected=("$@")
if [ ${#selected[@]} -eq 0 ]; then
  for s in "${stages[@]}"; do
    case $s in
      asan | tsan) [ "${TAVORIN_SKIP_SANITIZERS:-0}" = 1 ] && continue ;;
      fuzz) [ "${TAVORIN_SKIP_FUZZ:-0}" = 1 ] && continue ;;
      web) [ "${TAVORIN_SKIP_WEB:-0}" = 1 ] && continue ;;
    esac
    selected+=("$s")
  done
fi
for s in "${selected[@]}"; do
  declare -F "stage_$s" >/dev/null || {
    echo "test.sh: no stage '$s' (stages: ${stages[*]})" >&2
    exit 2
  }
done

"$root"/tools/deps.sh test
summary=()
current=""
times_file=$(mktemp)
trap 'status=$?
  rm -f "$times_file"
  [ ${#summary[@]} -eq 0 ] || printf "test.sh: %s\n" "${summary[@]}" >&2
  [ "$status" -eq 0 ] || [ -z "$current" ] || echo "test.sh: the $current stage failed" >&2' EXIT
for s in "${selected[@]}"; do
  current=$s
  echo "== test.sh: $s" >&2
  start=$SECONDS
  children_cpu
  cpu_before=$cpu
  "stage_$s"
  children_cpu
  summary+=("$(printf '%-8s %4d s, %5d s of CPU' "$s" $((SECONDS - start)) $((cpu - cpu_before)))")
done
current=""
