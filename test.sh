#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the headless tests (one process) and a start of
# the editor in a build with AddressSanitizer and UBSan, then the Release build's headless and GUI tests through
# CTest (the GUI ones each under its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/check-layers.sh
tools/check-float-conversions.sh
jobs=$(nproc)
export GSETTINGS_BACKEND=memory

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

if [ "${TESSARO_SKIP_SANITIZERS:-0}" != 1 ]; then
  # The toolkit's own libraries keep memory until exit; leak reports would be theirs.
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize --target tessaro tessaro_tests -j "$jobs"
  # One process for all headless tests: the sanitizers check the code, not the start-up of 200 processes.
  echo "Headless tests under AddressSanitizer and UBSan:"
  build-sanitize/tests/tessaro_tests --gtest_brief=1
  # The editor executable itself, started as a user starts it: its windows and first paints under the sanitizers.
  echo "The editor's start under AddressSanitizer and UBSan:"
  tests/support/run-under-xvfb.sh tests/app/editor-start-check.sh build-sanitize/tessaro
fi

ctest --test-dir build -j "$jobs" --output-on-failure
