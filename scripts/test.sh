#!/usr/bin/env bash
# Installs what is missing, builds every test under ASan and UBSan and runs them, then
# the tests of threaded code under ThreadSanitizer, then the fuzz targets for a while.
# The test builds make every folder target a shared library, so each test executable
# holds only its own code.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$(pwd)
source scripts/jobs.sh

bash scripts/setup-deps.sh

# -g1 keeps the line tables (every sanitizer report names file and line) without the full
# debug information, which would more than double the size of the build folders.
BUILD=${BRISK_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DBRISK_SANITIZE=ON -DBRISK_TESTS=ON -DBRISK_SHARED_FOLDERS=ON
cmake --build "$BUILD" --parallel "$JOBS"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS" --timeout 300

# ThreadSanitizer: a build of its own holding only the tests of threaded code.
TSAN_BUILD=${BRISK_TSAN_BUILD:-build-tsan}
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DBRISK_TSAN=ON -DBRISK_TESTS=ON -DBRISK_SHARED_FOLDERS=ON
cmake --build "$TSAN_BUILD" --parallel "$JOBS" --target brisk_threaded_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$TSAN_BUILD" --output-on-failure --parallel "$JOBS" --timeout 300

# Fuzz targets run for a bounded time each.
bash scripts/fuzz.sh
