#!/usr/bin/env bash
# Builds every target with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings as errors, then runs every test (window tests under Xvfb included),
# then builds everything again optimised, warnings as errors, then builds the
# fuzz targets with clang (warnings as errors) and smoke-runs each over its
# seeds, then builds the web player and plays the demo in headless Chromium
# against the native player and checks the page's own parts, then makes the
# Debian package from the optimised build and checks it installed (last,
# since it installs and removes a package on the machine). Says each step on
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "test: $*" >&2; }
say "checking the packages building and testing need"
./scripts/install-deps.sh test
say "configuring the sanitizer build in build/test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELQ_SANITIZE=ON -DVELQ_WERROR=ON >/dev/null
say "building every target"
cmake --build build/test
say "running every test (the window tests one at a time, under Xvfb)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
# GCC finds some warnings only after inlining, which the debug build does not do.
say "building every target again optimised, warnings as errors, in build/release-check"
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_WERROR=ON >/dev/null
cmake --build build/release-check
say "building the fuzz targets in build/fuzz and smoke-running each over its seeds"
./scripts/fuzz-smoke.sh
say "building the web player (scripts/build-web.sh) and playing the demo in headless Chromium"
./scripts/build-web.sh
tests/web/browser_test.py --velquorin build/release-check/velquorin --player build/web/player \
  --demo build/release-check/demo --play-through examples/demo/play-through.txt --figures build/web/browser-figures.json
say "checking the web player's page parts in headless Chromium (storage, dialogs, sound, menu, choosing a game)"
tests/web_app/page_check.py build/web/player
say "making the Debian package from build/release-check: lintian, install, the installed demo, removal"
./tests/package/package_check.sh build/release-check
say "done: every test passed"
