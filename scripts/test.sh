#!/usr/bin/env bash
# Installs what is missing, builds every test under ASan and UBSan, runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup-deps.sh

BUILD=${BRISK_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DBRISK_SANITIZE=ON -DBRISK_TESTS=ON
cmake --build "$BUILD" --parallel

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 300

# Fuzz targets run for a bounded time each, when any exist.
if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi
