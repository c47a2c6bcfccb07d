#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins qt6-l10n-tools
  qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3
  libexiv2-dev
  libmagick++-6.q16-dev imagemagick
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libsane-dev sane-utils libsane1
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxml2-utils poppler-utils
  fonts-ipafont fonts-ipafont-gothic fonts-ipafont-mincho
  xvfb xauth libvips-tools xdotool
  xdg-utils
  lintian
  clang llvm libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
