#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them, at most BRISK_JOBS at a time,
# each for a bounded time on its seed corpus. Fails when any target finds a crash.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$(pwd)
source scripts/jobs.sh
SECONDS_EACH=${BRISK_FUZZ_SECONDS:-20}
# A fixed seed makes a run repeatable; BRISK_FUZZ_SEED=0 asks libFuzzer for a random one.
SEED=${BRISK_FUZZ_SEED:-1}

targets=$(grep -ho '^brisk_add_fuzzer([a-z_0-9]*' tests/fuzz/CMakeLists.txt | sed 's/brisk_add_fuzzer(//' | sort -u || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }

BUILD=build-fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -fsanitize=fuzzer-no-link" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1 -fsanitize=fuzzer-no-link" \
  -DBRISK_SANITIZE=ON -DBRISK_FUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" --parallel "$JOBS" --target $targets

export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
artifacts="$ROOT/$BUILD/fuzz-artifacts"
mkdir -p "$artifacts"
declare -A names=()
failed=0

# Reports the target of one finished run.
report() {
  local pid=$1 status=$2 t=${names[$1]}
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $t ran ${SECONDS_EACH}s clean ($(grep -o 'Done [0-9]* runs' "$logs/$t.log" | tail -1))"
  else
    echo "fuzz: $t FAILED (inputs kept in $artifacts)"; tail -40 "$logs/$t.log"; failed=1
  fi
  unset "names[$pid]"
}

# Waits for any one run to end.
reap_one() {
  local pid status=0
  wait -n -p pid "${!names[@]}" || status=$?
  report "$pid" "$status"
}

for t in $targets; do
  while [ "${#names[@]}" -ge "$JOBS" ]; do reap_one; done
  corpus="$logs/$t.corpus"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$t"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  # A target's own settings in tests/fuzz/options/<target>: lines of libFuzzer flags (a
  # memory bound, a longer input) and NAME=value lines for its environment.
  extra=()
  envs=()
  if [ -f "tests/fuzz/options/$t" ]; then
    while read -r line; do
      case "$line" in
        '' | '#'*) ;;
        -*) read -r -a flags <<<"$line"; extra+=("${flags[@]}") ;;
        *=*)
          # Added to a value the caller set (ASAN_OPTIONS and the like take a list).
          name=${line%%=*}
          if [ -n "${!name:-}" ]; then envs+=("$name=${!name}:${line#*=}"); else envs+=("$line"); fi
          ;;
      esac
    done <"tests/fuzz/options/$t"
  fi
  env "${envs[@]}" "$BUILD/tests/fuzz/$t" "${extra[@]}" -max_total_time="$SECONDS_EACH" -seed="$SEED" -print_final_stats=0 \
    -artifact_prefix="$artifacts/$t-" "$corpus" \
    >"$logs/$t.log" 2>&1 &
  names[$!]=$t
done
while [ "${#names[@]}" -gt 0 ]; do reap_one; done

[ "$failed" -eq 0 ] || exit 1
echo "fuzz: all targets ran clean"
