#!/usr/bin/env bash
# Configures and builds the fuzz targets (tests/fuzz/fuzz_*.cpp) with clang
# and libFuzzer in build/fuzz, and prints that folder. Exits 77 without
# building anything when no clang with libFuzzer is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=""
for candidate in clang++-14 clang++; do
  if command -v "$candidate" > /dev/null; then cxx=$candidate; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: no clang++ found; the fuzz targets are skipped" >&2
  exit 77
fi
# libFuzzer comes with the compiler's runtime package (libclang-rt-*-dev).
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2> /dev/null; then
  echo "fuzz: $cxx has no libFuzzer (install libclang-rt-14-dev); the fuzz targets are skipped" >&2
  exit 77
fi
cc=${cxx/clang++/clang}
# Warnings are errors here as in the test build: clang sees things GCC
# does not.
CC=$cc CXX=$cxx cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELQ_FUZZ=ON -DVELQ_WERROR=ON -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF > /dev/null
# Build output goes to standard error: standard output is the folder only.
cmake --build build/fuzz --target fuzz_targets -j"${VELQ_JOBS:-$(nproc)}" >&2
echo "$PWD/build/fuzz"
