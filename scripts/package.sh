#!/usr/bin/env bash
# Builds the Debian package velquorin_<version>_<arch>.deb in one command.
#
#   scripts/package.sh [BUILD_DIR]    (default: build/release)
#
# Installs what building needs (scripts/install-deps.sh run), configures
# BUILD_DIR as an optimised build when it is new, builds only what the
# package holds (the two programs, the demo game, the icons and manual
# pages) and runs CPack there. An existing BUILD_DIR is reused as it is, so
# the test command packages its own release build without building it
# again; a debug or sanitizer build is refused. Prints the package's path
# on standard output, and says each step on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "package: $*" >&2; }

dir=${1:-build/release}
./scripts/install-deps.sh run
if [ ! -f "$dir/CMakeCache.txt" ]; then
  say "configuring an optimised build in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
if [ "$(cache_value CMAKE_BUILD_TYPE)" != Release ] || [ "$(cache_value VELQ_SANITIZE)" = ON ] ||
  [ "$(cache_value VELQ_FUZZ)" = ON ]; then
  say "$dir is not a plain Release build; give a Release build folder, or a new one"
  exit 2
fi
say "building the programs, the demo game, the icons and the manual pages in $dir"
cmake --build "$dir" --target velq_installables >/dev/null
say "making the Debian package (CPack, dependencies from dpkg-shlibdeps)"
rm -f "$dir"/velquorin_*.deb
log=$(mktemp)
if ! (cd "$dir" && cpack -G DEB) >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  say "cpack failed"
  exit 1
fi
rm -f "$log"
deb=$(ls "$dir"/velquorin_*.deb)
say "made $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "$deb"
