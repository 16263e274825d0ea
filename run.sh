#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the editor (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tessaro -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tessaro "$@"
else
  echo "No display: starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/tessaro "$@"
fi
