#!/usr/bin/env bash
# Builds everything and runs every test: the plain tree (every label); the
# clang tree under AddressSanitizer and UndefinedBehaviorSanitizer (every
# label but timing, a shorter campaign) with the fuzz targets, each run for a
# few seconds, so a fuzz target that no longer builds or a finding fails the
# run; then the programs that run several threads, under ThreadSanitizer;
# last the Windows tree, cross-built, with its tests under wine.
# Installs missing Debian packages first, and prints each stage's time.
#
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh --quick   the plain tree's unit tests, for the loop between edits
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
scripts/install-deps.sh

# The compiler cache serves any clone on this machine: paths are taken
# relative to the clone, whatever folder it is in.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
jobs="$(nproc)"

stages=()
stage() {  # stage NAME COMMAND...: runs it and keeps its time for the table
  local name="$1" start end status=0
  shift
  echo "=== $name"
  start=$(date +%s%N)
  "$@" || status=$?
  end=$(date +%s%N)
  local tenths=$(((end - start) / 100000000)) verdict=""
  [ "$status" -eq 0 ] || verdict="  FAILED"
  stages+=("$(printf '%-24s %6d.%d s%s' "$name" $((tenths / 10)) $((tenths % 10)) "$verdict")")
  return "$status"
}
summary() {
  echo "=== stage times"
  printf '%s\n' "${stages[@]}"
}
trap summary EXIT

configure() { cmake --preset "$1" >/dev/null; }
build() { configure "$1" && cmake --build --preset "$1" -j "$jobs"; }
# Tests run side by side; those that measure time or need the machine to
# themselves carry RUN_SERIAL. ctest's label summary gives each label's time.
run_tests() { ctest --preset "$1" -j "$jobs" "${@:2}"; }

stage "default: build" build default
if $quick; then
  stage "default: unit tests" run_tests quick
  exit 0
fi
stage "default: tests" run_tests default
# The page: the core and the emulator in WebAssembly (em++ compiles every
# file that must build with any C++20 compiler), the TypeScript, the tests.
web_build() { MV4700_JOBS="$jobs" scripts/web.sh --build && python3 scripts/check_web_sources.py . build/web; }
stage "web: build" web_build
stage "web: tests" scripts/web_test.sh
stage "asan: build" build asan
stage "asan: tests" run_tests asan
stage "fuzz: build, 5 s each" scripts/fuzz.sh 5
stage "tsan: build" build tsan
stage "tsan: tests" run_tests tsan
# mv4700.exe and the core's tests cross-built with mingw-w64, run under wine;
# the end-to-end runs take mv4700-sim from the default tree.
stage "windows: build" build windows
stage "windows: tests" run_tests windows
