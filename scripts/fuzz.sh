#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for a bounded
# time on its seed corpus. Fails when any target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${BRISK_FUZZ_SECONDS:-20}
# A fixed seed makes a run repeatable; BRISK_FUZZ_SEED=0 asks libFuzzer for a random one.
SEED=${BRISK_FUZZ_SEED:-1}

targets=$(grep -ho '^brisk_add_fuzzer([a-z_0-9]*' tests/fuzz/CMakeLists.txt | sed 's/brisk_add_fuzzer(//' | sort -u || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }

BUILD=build-fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link" \
  -DBRISK_SANITIZE=ON -DBRISK_FUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" --parallel --target $targets

export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
logs=$(mktemp -d)
artifacts="$ROOT/$BUILD/fuzz-artifacts"
mkdir -p "$artifacts"
pids=()
for t in $targets; do
  corpus="$logs/$t.corpus"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$t"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  "$BUILD/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -seed="$SEED" -print_final_stats=0 \
    -artifact_prefix="$artifacts/$t-" "$corpus" \
    >"$logs/$t.log" 2>&1 &
  pids+=("$!:$t")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; t=${entry#*:}
  if wait "$pid"; then
    echo "fuzz: $t ran ${SECONDS_EACH}s clean ($(grep -o 'Done [0-9]* runs' "$logs/$t.log" | tail -1))"
  else
    echo "fuzz: $t FAILED (inputs kept in $artifacts)"; tail -40 "$logs/$t.log"; failed=1
  fi
done
rm -rf "$logs"
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: all targets ran clean"
