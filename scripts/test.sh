#!/usr/bin/env bash
# Builds every target with AddressSanitizer, UndefinedBehaviorSanitizer and
# warnings as errors, then runs every test (window tests under Xvfb included),
# then builds everything again optimised, warnings as errors, then builds the
# fuzz targets with clang (warnings as errors) and smoke-runs each over its
# seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELQ_SANITIZE=ON -DVELQ_WERROR=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
# The optimised build with warnings as errors: GCC finds some only after
# inlining, which the debug build does not do.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_WERROR=ON >/dev/null
cmake --build build/release-check
# The fuzz targets, in their own clang build, over their seed corpora.
./scripts/fuzz-smoke.sh
