#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the host use, when missing
# (with apt-get: as root, or through sudo).
set -euo pipefail

# One package a line, grouped by use.
PACKAGES=(
  # build tools
  cmake
  ninja-build
  g++
  pkg-config
  # fuzz targets: clang with its libFuzzer runtime
  clang
  libclang-rt-14-dev
  # the embedded interpreter, and the peers and fixtures of the tests
  libpython3-dev
  python3
  # boost headers (asio, format, ...) and the linked components
  libboost-dev
  libboost-system-dev
  libboost-thread-dev
  libboost-filesystem-dev
  # files, archives, network
  zlib1g-dev
  libminizip-dev
  lzma-dev
  libarchive-dev
  libcurl4-openssl-dev
  libssl-dev
  libjsoncpp-dev
  libutfcpp-dev
  # pictures and text
  libpng-dev
  libjpeg-dev
  libfreetype-dev
  fonts-wqy-microhei
  # headless GL: EGL and GLES 2 on Mesa's software renderer
  libegl-dev
  libgles-dev
  libgl1-mesa-dri
  # script module bindings
  swig
  # tests and benchmarks
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # the Java side: a real JVM and its jni.h, and javac for the stand-in classes
  openjdk-17-jdk-headless
  # the patch server of the updater's tests and of the run, with TLS test certificates
  nginx
  openssl
  # Info-ZIP's zip and unzip: archives made by another tool for the zip reader's tests
  zip
  unzip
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
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup-deps: missing ${missing[*]}; run as root or install sudo" >&2; exit 1; }
  SUDO="sudo"
fi
echo "setup-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
