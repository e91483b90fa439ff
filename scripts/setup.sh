#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent; run as root (or through sudo). Runs `apt-get update` once.
set -euo pipefail

# clang builds the AddressSanitizer+fuzz tree; llvm brings llvm-symbolizer, which names the
# source lines in its reports; lld links the sanitizer trees. Mesa's software GL lets the
# editor's OpenGL switch draw (and be tested) under Xvfb.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  juce-modules-source juce-tools
  libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libflac-dev libvorbis-dev libogg-dev
  libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
  libxtst-dev
  libgtk-3-dev libwebkit2gtk-4.0-dev
  libsamplerate0-dev nlohmann-json3-dev libcpp-httplib-dev libxsimd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm lld
  fonts-inter fonts-dejavu-core python3-fonttools
  xvfb xauth util-linux imagemagick librsvg2-bin
  libgl1-mesa-dri libglx-mesa0
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
