#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the
# program. Asks apt only when a package is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config qt6-base-dev qt6-serialport-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimpleini-dev zlib1g-dev
  # optimisation (parameter estimation, module model fits); Lambert W (Boost.Math)
  libnlopt-dev libnlopt-cxx-dev libboost-dev
  # headless windows, pseudo-terminals, Japanese glyphs, Qt's own Japanese texts
  xvfb xauth socat fonts-noto-cjk qt6-translations-l10n
  # screenshots, PDF checks, workbooks read back in tests
  imagemagick poppler-utils unzip
  # spreadsheet reports
  libreoffice-calc-nogui libreoffice-dev libpng-dev
  # fuzzing (libFuzzer is part of clang's runtime)
  clang libclang-rt-14-dev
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
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
