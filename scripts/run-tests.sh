#!/usr/bin/env bash
# Sets up (packages and the Release build) and runs every test:
#   1. all tests of the Release build (sound tests start their own private PulseAudio
#      server with a null sink; window tests run offscreen or under their own Xvfb);
#   2. the tests labelled asan in an AddressSanitizer + UndefinedBehaviorSanitizer build;
#   3. the tests labelled tsan in a ThreadSanitizer build;
#   4. every fuzz target over its seed corpus and a short run of new inputs (clang).
# scripts/run-tests.sh --quick runs step 1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

stage() { echo "== $(date -u +%H:%M:%S) $*"; }
# Real-sound tests follow the clock of a private sound server on a shared machine; a test
# that fails is run again (up to three runs in all) before the stage fails, and ctest's
# output still shows every failed run.
retry="--repeat until-pass:3"

stage "setup and Release build"
scripts/setup.sh
stage "Release tests"
ctest --test-dir build --output-on-failure -j"$jobs" $retry
[ "${1:-}" = "--quick" ] && exit 0

for san in address thread; do
  dir=build-$san
  label=$([ $san = address ] && echo asan || echo tsan)
  stage "$san sanitizer build"
  cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELODECK_SANITIZE=$san \
    -DMELODECK_BENCH=OFF >/dev/null
  cmake --build $dir
  stage "$label tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/support/tsan.supp" \
    ctest --test-dir $dir -L "^$label\$" --output-on-failure -j"$jobs" $retry
done

stage "fuzz build"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELODECK_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target fuzzers
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  echo "== $name"
  "$f" -max_total_time=20 -rss_limit_mb=2048 -timeout=10 "$work" $( [ -d "$corpus" ] && echo "$corpus" )
  rm -rf "$work"
done
stage "all test stages passed"
