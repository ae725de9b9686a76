#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests, the game and the
# fuzzing (clang with its libFuzzer run time, see fuzz/CMakeLists.txt) need.
# Idempotent: when everything is already installed it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  libsdl2-dev libx11-dev xvfb xauth x11-apps xdotool imagemagick
  libopenal-dev libsndfile1-dev libmpg123-dev sox libsox-fmt-mp3
  libpng-dev libjpeg-dev libstb-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libxml2-dev libminizip-dev zlib1g-dev zip unzip
  libcurl4-openssl-dev libssl-dev uuid-dev libglm-dev uthash-dev
  python3 python3-pil clang-format clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
