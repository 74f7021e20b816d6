#!/usr/bin/env bash
# Installs the Debian packages the build, the course compiler and the tests need,
# but only those that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libstb-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libgles-dev libegl-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-dev libvorbis-dev vorbis-tools sox
  libpng-dev libfreetype-dev libharfbuzz-dev
  clang libclang-rt-dev
  festival festvox-us-slt-hts flite espeak-ng
  hunspell-en-us libhunspell-dev
  festvox-kallpc16k festvox-kdlpc16k praat rubberband-cli pocketsphinx pocketsphinx-en-us
  fonts-dejavu-core
  xvfb xauth bc python3
  dpkg-dev file lintian desktop-file-utils appstream
  emscripten chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
