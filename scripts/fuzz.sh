#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${BRISK_FUZZ_SECONDS:-20}

targets=$(grep -ho 'brisk_add_fuzzer([a-z_0-9]*' tests/fuzz/CMakeLists.txt | grep -v 'name' | sed 's/brisk_add_fuzzer(//' || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }

BUILD=build-fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link" \
  -DBRISK_SANITIZE=ON -DBRISK_FUZZ=ON
for t in $targets; do
  cmake --build "$BUILD" --parallel --target "$t"
done
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
for t in $targets; do
  corpus=$(mktemp -d)
  seeds="tests/fuzz/seeds/$t"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzz: $t for ${SECONDS_EACH}s"
  "$BUILD/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=0 "$corpus" 2>&1 | tail -3
  rm -rf "$corpus"
done
echo "fuzz: all targets ran clean"
