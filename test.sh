#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Release build (headless and GUI tests,
# the GUI ones each under its own Xvfb), then the headless tests again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
jobs=$(nproc)
export GSETTINGS_BACKEND=memory

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

if [ "${TESSARO_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize --target tessaro_tests -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -j "$jobs" -L headless --output-on-failure
fi
