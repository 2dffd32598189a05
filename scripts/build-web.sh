#!/usr/bin/env bash
# Builds the web player (WebAssembly) into build/web/player/ with Debian's
# toolchain only.
#
#   scripts/build-web.sh
#
# The libraries the player needs (zlib, FreeType, libpng, libjpeg-turbo,
# giflib, libarchive) come from Debian's source packages (apt-get source, into
# build/web/src) and are built for wasm into build/web/deps; nothing is
# downloaded from anywhere else. A later run reuses the built libraries and
# only builds the tree again. Needs `scripts/install-deps.sh web` (run first
# when something is missing). Says each step on standard error; a step's
# own output is kept in build/web/logs and its tail shown when it fails.
#
# Environment: JOBS (parallel jobs, default: the number of cores, at most 6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
web=$root/build/web
src=$web/src
deps=$web/deps
logs=$web/logs
jobs=${JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}

say() { echo "build-web: $*" >&2; }

# Runs a step with its output in a log of its own; the log's tail is shown
# when it fails.
step() {
  local name=$1
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    tail -n 30 "$logs/$name.log" >&2
    say "$name failed (the whole log: $logs/$name.log)"
    exit 1
  fi
}

./scripts/install-deps.sh web
mkdir -p "$src" "$deps" "$logs"

# emscripten's link step runs node tools that find their modules here, and
# node 20 would otherwise shadow the generated code's fetch.
export NODE_PATH=/usr/share/nodejs

# The unpacked source tree of Debian source package $1 (its patches applied).
source_tree() {
  local package=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$package") >"$logs/source-$package.log" 2>&1 || {
      tail -n 20 "$logs/source-$package.log" >&2
      say "apt-get source $package failed (are the deb-src lists there? scripts/install-deps.sh web adds them)"
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$dir"
}

# A library is built once: its stamp in deps/ holds how it was built (the
# build function with its flags, the helpers it calls, the compiler's
# version), so a changed flag or compiler builds it again.
compiler=$(emcc --version | sed -n 1p)
recipe() {
  declare -f "build_$1" cmake_lib c_lib
  echo "$compiler"
}
built() { [ -f "$deps/.built-$1" ] && [ "$(cat "$deps/.built-$1")" = "$(recipe "$1")" ]; }
mark_built() { recipe "$1" >"$deps/.built-$1"; }

# A CMake library, configured afresh (a cache of other flags would keep
# them), built and installed into deps/. GENERATOR (default Ninja) and
# TARGET (default all) when the library's build needs them.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  rm -rf "$web/deps-build/$name"
  step "$name-configure" emcmake cmake -S "$dir" -B "$web/deps-build/$name" -G "${GENERATOR:-Ninja}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" -DBUILD_SHARED_LIBS=OFF "$@"
  step "$name-build" cmake --build "$web/deps-build/$name" -j "$jobs" ${TARGET:+--target "$TARGET"}
  [ -n "${TARGET:-}" ] || step "$name-install" cmake --install "$web/deps-build/$name"
}

# A library of plain C files compiled directly: zlib's and giflib's own
# makefiles mix in shared-library and tool steps a wasm build cannot take.
# $1 name, $2 source tree, then the files (without .c); $c_flags added.
c_lib() {
  local name=$1 dir=$2 out=$web/deps-build/$1
  shift 2
  mkdir -p "$out" "$deps/lib" "$deps/include"
  local objects=()
  for file in "$@"; do
    step "$name-$file" emcc -O2 ${c_flags:-} -I"$dir" -c "$dir/$file.c" -o "$out/$file.o"
    objects+=("$out/$file.o")
  done
  rm -f "$deps/lib/lib$name.a"
  step "$name-archive" emar rcs "$deps/lib/lib$name.a" "${objects[@]}"
}

build_zlib() {
  local dir
  dir=$(source_tree zlib)
  # unistd.h for lseek, as zlib's configure finds on any Unix.
  c_flags="-DHAVE_UNISTD_H -DHAVE_STDARG_H" c_lib z "$dir" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil
  cp "$dir/zlib.h" "$dir/zconf.h" "$deps/include/"
}

build_libpng() {
  cmake_lib libpng "$(source_tree libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF -DZLIB_ROOT="$deps" -DZLIB_LIBRARY="$deps/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$deps/include" -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON
}

# The same FreeType as the native player's (Debian's version and patches),
# with zlib as Debian's has it, without the parts for colour and web fonts
# the player never asks for. Its rasteriser flattens curves one way where
# SSE2 is there (every x86-64 desktop) and another elsewhere, and the two
# differ by a level of coverage here and there: built with SSE2 (emscripten
# turns it into wasm SIMD, integer for integer), the glyph pixels come out
# as on the desktop, bit for bit.
build_freetype() {
  cmake_lib freetype "$(source_tree freetype)" -DCMAKE_C_FLAGS="-msimd128 -msse2" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$deps/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$deps/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libjpeg() {
  # No SIMD in wasm; the sizes the configure step cannot probe when
  # cross-compiling.
  cmake_lib libjpeg "$(source_tree libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=OFF -DSIZE_T=4 -DUNSIGNED_LONG=4 -DCMAKE_INSTALL_LIBDIR="$deps/lib"
}

build_giflib() {
  local dir
  dir=$(source_tree giflib)
  c_lib gif "$dir" dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray
  cp "$dir/gif_lib.h" "$deps/include/"
}

# libarchive reads the games' archives (LZH, ZIP and the rest the desktop
# opens) as on the desktop, linked in here rather than loaded. Only zlib
# comes with it: the formats compressed otherwise (xz, bzip2, lz4, zstd)
# are not what games ship and say they cannot be read. No iconv: a name
# stored in a legacy code page (LZH's usual) is compared as its bytes. Its
# shared target becomes a second static library of the same name under
# emscripten, which Ninja refuses, so Make builds the static one alone.
build_libarchive() {
  local off=() option
  for option in OPENSSL MBEDTLS NETTLE LIBB2 LZ4 LZO LZMA ZSTD BZip2 LIBXML2 EXPAT PCREPOSIX LIBGCC CNG TAR CPIO \
    CAT XATTR ACL ICONV TEST WERROR INSTALL; do
    off+=("-DENABLE_$option=OFF")
  done
  local dir
  dir=$(source_tree libarchive)
  GENERATOR="Unix Makefiles" TARGET=archive_static cmake_lib libarchive "$dir" "${off[@]}" -DENABLE_ZLIB=ON \
    -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include"
  cp "$web/deps-build/libarchive/libarchive/libarchive.a" "$deps/lib/"
  cp "$dir/libarchive/archive.h" "$dir/libarchive/archive_entry.h" "$deps/include/"
}

for lib in zlib libpng freetype libjpeg giflib libarchive; do
  if built "$lib"; then
    say "$lib: built before, reused"
    continue
  fi
  say "building $lib for wasm"
  "build_$lib"
  mark_built "$lib"
done

# The player. Libraries the browser cannot have (the ones loaded at run
# time on the desktop: libav, FluidSynth) are not linked; their
# headers are read for the declarations their loaders name, and their load
# fails in the browser, which the game says and plays on without.
# Made afresh each run: the list grows as the desktop loads more libraries.
decl=$web/declarations
rm -rf "$decl"
mkdir -p "$decl"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for header in /usr/include/fluidsynth.h /usr/include/fluidsynth /usr/include/"$multiarch"/libav* \
  /usr/include/"$multiarch"/libsw*; do
  if [ -e "$header" ]; then ln -sfn "$header" "$decl/"; fi
done

say "configuring the web build in build/web/build"
step player-configure emcmake cmake -S "$root" -B "$web/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF -DVELQ_WEB_DEPS="$deps" \
  -DVELQ_WEB_DECLARATIONS="$decl" -DVELQ_WEB_PLAYER_DIR="$web/player"
say "building the player (-j$jobs)"
step player-build cmake --build "$web/build" -j "$jobs" --target velquorin_web_player
say "done: build/web/player (serve it, with the game's files and game.json, from any web server)"
