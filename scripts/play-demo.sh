#!/usr/bin/env bash
# Builds Velquorin and plays the demo game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF >/dev/null
cmake --build build/release --target velquorin
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. To play the demo without a window:" >&2
  echo "  build/release/velquorin --headless build/release/demo" >&2
  exit 1
fi
# The build puts the demo game (script and drawn pictures) together in
# build/release/demo, leaving the source tree untouched.
exec build/release/velquorin build/release/demo
