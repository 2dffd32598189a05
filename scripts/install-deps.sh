#!/usr/bin/env bash
# Installs every Debian 12 package Velquorin needs to build, test and play.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  # build and test tools
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with libFuzzer
  clang libclang-rt-14-dev
  # desktop window, menus and dialogs
  libgtk-3-dev
  # audio device and decoders
  libsdl2-dev libmpg123-dev libfluidsynth-dev fluid-soundfont-gm
  # movies and CD tracks kept as audio files
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # glyphs and the font list
  libfreetype-dev libfontconfig1-dev fonts-ipafont-gothic
  # built-in image and archive providers
  libpng-dev libjpeg62-turbo-dev libgif-dev libarchive-dev
  # real-window tests
  xvfb xdotool imagemagick x11-utils openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
