#!/usr/bin/env bash
# Installs the Debian 12 packages Velquorin needs.
#
#   scripts/install-deps.sh [run]   what building and playing needs
#   scripts/install-deps.sh test    that, and what the tests, benchmarks and
#                                   fuzz targets need on top
#   scripts/install-deps.sh web     what scripts/build-web.sh needs: Debian's
#                                   emscripten, Chromium for the browser test,
#                                   and the source package lists (deb-src) the
#                                   web build's libraries come from
#
# Idempotent: when everything is present it prints nothing and touches
# nothing. Otherwise it says what it does, one line a step, with apt's own
# progress on one line of the terminal while it downloads and unpacks.
set -euo pipefail

set_name=${1:-run}

run_packages=(
  # compiler and build tools
  build-essential cmake ninja-build pkg-config
  # desktop window, menus and dialogs
  libgtk-3-dev
  libx11-dev libxext-dev libxcb1-dev libxcb-sync-dev libxcb-shape0-dev
  # audio device and decoders, a General MIDI SoundFont
  libsdl2-dev libmpg123-dev libfluidsynth-dev fluid-soundfont-gm
  # movies and CD tracks kept as audio files
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # glyphs, the font list and a Japanese font
  libfreetype-dev libfontconfig1-dev fonts-ipafont-gothic
  # built-in image and archive providers
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libarchive-dev
  # the icon's installed sizes, drawn from its SVG
  librsvg2-bin
  # text out: the loopback WebSocket server for reading aids
  libwebsockets-dev
)
test_packages=(
  # unit and end-to-end tests, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with libFuzzer
  clang libclang-rt-14-dev
  # real-window tests
  xvfb xdotool imagemagick x11-utils openbox
  # the Debian package's checks: lintian, the installed manual page, desktop
  # entry and AppStream metadata
  lintian man-db desktop-file-utils appstream
  # text out: a real WebSocket client (for /usr/bin/python3), the clipboard read back
  python3-websockets xclip
)

web_packages=(
  # the compiler to WebAssembly (clang, lld, binaryen and node come with it)
  emscripten cmake ninja-build
  # apt-get source for the libraries the web player is built with
  dpkg-dev
  # declarations only: the libraries the desktop loads at run time
  # (FluidSynth, libav, libarchive) are named by their loaders, whose load
  # fails in the browser
  libfluidsynth-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libarchive-dev
  # the Japanese font shipped in the page, the same file the native build draws with
  fonts-ipafont-gothic
  # the browser test: headless Chromium driven through the DevTools protocol
  chromium python3-websockets
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test|web]" >&2
    exit 2
    ;;
esac

say() { echo "install-deps: $*" >&2; }

# The web build's libraries come from Debian's source packages (apt-get
# source), which needs deb-src entries. A list of our own beside the
# machine's debian.sources, for the suites it already uses, so nothing of
# the machine's own lists changes.
deb_src_list=/etc/apt/sources.list.d/velquorin-deb-src.sources
need_deb_src=0
if [ "$set_name" = web ] && ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
  need_deb_src=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && [ "$need_deb_src" -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    [ "$need_deb_src" -eq 1 ] && say "Debian's source package lists (deb-src) are missing: run this script as root"
    if [ ${#missing[@]} -gt 0 ]; then
      say "these packages are missing: ${missing[*]}"
      say "run as root: apt-get install --no-install-recommends ${missing[*]}"
    fi
    exit 1
  fi
  sudo_cmd=(sudo)
fi

# Runs apt-get with its machine-readable progress on standard output and
# shows it as one line, rewritten in place on a terminal and a line every
# tenth otherwise. Everything else apt and dpkg print is kept and shown only
# when the step fails.
apt_step() {
  local log status
  log=$(mktemp)
  set +e
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o APT::Status-Fd=1 -o Dpkg::Use-Pty=0 "$@" 2>&1 |
    show_progress "$log"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    say "apt-get $1 failed (status $status)"
    exit "$status"
  fi
  rm -f "$log"
}

show_progress() {
  local log=$1 kind last_kind='' rest percent text shown=-10 tty=0
  [ -t 2 ] && tty=1
  while IFS= read -r line; do
    kind=${line%%:*}
    case "$kind" in
      dlstatus | pmstatus)
        rest=${line#*:}      # package:percent:text
        rest=${rest#*:}      # percent:text
        percent=${rest%%:*}
        percent=${percent%%.*}
        text=${rest#*:}
        [ "$kind" = dlstatus ] && text="downloading: $text"
        [ "$kind" != "$last_kind" ] && shown=-10 && last_kind=$kind  # each phase counts from 0
        if [ "$tty" -eq 1 ]; then
          printf '\r\033[K  %3d%% %.70s' "$percent" "$text" >&2
        elif [ "$percent" -ge $((shown + 10)) ]; then
          shown=$percent
          printf '  %3d%% %s\n' "$percent" "$text" >&2
        fi
        ;;
      *) echo "$line" >>"$log" ;;
    esac
  done
  [ "$tty" -eq 1 ] && printf '\r\033[K' >&2
  return 0
}

if [ "$need_deb_src" -eq 1 ]; then
  say "adding Debian's source package lists ($deb_src_list)"
  "${sudo_cmd[@]}" tee "$deb_src_list" >/dev/null <<'SOURCES'
# Written by Velquorin's scripts/install-deps.sh web: the source packages
# scripts/build-web.sh builds for WebAssembly (apt-get source).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi

[ ${#missing[@]} -gt 0 ] && say "${#missing[@]} packages to install for the $set_name set: ${missing[*]}"
say "updating the package lists"
apt_step update
if [ ${#missing[@]} -gt 0 ]; then
  say "downloading and installing ${#missing[@]} packages (this can take a few minutes)"
  apt_step install -y --no-install-recommends "${missing[@]}"
fi
say "done"
