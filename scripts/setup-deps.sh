#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host need, when missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3
  libboost-all-dev libpython3-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev
  lzma-dev libarchive-dev libjsoncpp-dev libutfcpp-dev libpng-dev libjpeg-dev
  libfreetype-dev libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev
  libgl1-mesa-dri libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-microhei swig
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
