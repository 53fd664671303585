#!/usr/bin/env bash
# Installs what is missing, builds the library and the host, runs the host on the samples.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/jobs.sh
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$JOBS"
# Frames and the trace go to out/ (Log/trace.log, frames/*.png).
./build/Host/brisk_host samples "$(pwd)/out"
# The client's whole boot: the sample app package one patch behind a local nginx, the
# start-up screen while the update thread applies the patch and runs stage 2, then the
# sample scripts talking to a sample server; its trace is out/client/Log/trace.log and its
# frames out/client/frames/*.png (boot_*.png of the start-up screen, then the game's).
bash scripts/run-client.sh build "$(pwd)/out"
